// Choose a template and create a document from it.
import { FileTextIcon, SparklesIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import { errorText } from '../lib/bridge';
import { artifactCreate, artifactTemplates } from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { useLatestLoad } from '../lib/useLatestLoad';
import { cn } from '../lib/utils';
import { Spinner } from './Spinner';
import type { ArtifactTemplate } from './types';

interface Props {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  projectUuid: string;
  onCreated: (cuid: string) => void;
}

export function NewDocumentDialog({ open, onOpenChange, projectUuid, onCreated }: Props) {
  const [templates, setTemplates] = useState<ArtifactTemplate[] | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const loader = useLatestLoad();

  useEffect(() => {
    if (!open) {
      loader.cancel();
      return;
    }
    setError(null);
    setTemplates(null);
    loader.run(() => artifactTemplates(), {
      onValue: (answer) => {
        const list = (answer as { templates?: ArtifactTemplate[] } | null)?.templates;
        const shown = Array.isArray(list) ? list : [];
        setTemplates(shown);
        setChosen((before) => before ?? shown[0]?.cuid ?? null);
      },
      onError: setError,
    });
  }, [open, loader]);

  const template = templates?.find((t) => t.cuid === chosen) ?? null;
  const sections = template?.sections ?? [];

  const create = async () => {
    if (!template || busy) return;
    setBusy(true);
    setError(null);
    try {
      const answer = (await artifactCreate(projectUuid, template.cuid)) as { artifact?: { cuid?: string } } | null;
      const cuid = answer?.artifact?.cuid;
      if (!cuid) throw 'The server did not return the new document.';
      onOpenChange(false);
      onCreated(cuid);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>New document</DialogTitle>
          <DialogDescription>
            Written from this project's own material — its uploads and its finished research. Nothing is drawn from the web.
          </DialogDescription>
        </DialogHeader>
        {templates === null && !error ? (
          <div className="text-muted-foreground flex items-center gap-2 text-sm">
            <Spinner />
            Loading templates…
          </div>
        ) : templates && templates.length === 0 ? (
          <p className="text-muted-foreground m-0 text-sm">No document templates are set up yet.</p>
        ) : (
          <div className="grid max-h-72 gap-2 overflow-y-auto" role="radiogroup" aria-label="Templates">
            {(templates ?? []).map((t) => (
              <button
                key={t.cuid}
                type="button"
                role="radio"
                aria-checked={t.cuid === chosen}
                onClick={() => setChosen(t.cuid)}
                className={cn(
                  'flex items-start gap-3 rounded-lg border px-3 py-2.5 text-left',
                  t.cuid === chosen ? 'border-primary bg-primary/10' : 'hover:bg-muted',
                )}
              >
                <FileTextIcon aria-hidden="true" className="text-muted-foreground mt-0.5 size-4 shrink-0" />
                <span className="min-w-0">
                  <span className="block text-sm font-medium">{t.name}</span>
                  {t.description && <span className="text-muted-foreground block text-xs">{t.description}</span>}
                </span>
              </button>
            ))}
          </div>
        )}
        {template && sections.length > 0 && (
          <div className="text-sm">
            <div className="text-muted-foreground mb-1 text-[11px] font-semibold tracking-wider uppercase">
              {`${sections.length} sections`}
            </div>
            <ol className="m-0 list-decimal pl-5">
              {sections.map((s) => (
                <li key={s.key}>{s.title}</li>
              ))}
            </ol>
          </div>
        )}
        {error && <p role="alert" className="text-destructive m-0 text-sm whitespace-pre-line">{error}</p>}
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={!template || busy} onClick={create}>
            {busy ? <Spinner /> : <SparklesIcon aria-hidden="true" />}
            {busy ? 'Creating…' : 'Create'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
