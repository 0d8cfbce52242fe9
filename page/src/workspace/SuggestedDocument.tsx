// A document an answer suggests writing: start it (create + seed its briefing), then view it.
import { FileTextIcon, SparklesIcon } from 'lucide-react';
import { useState } from 'react';
import { errorText } from '../lib/bridge';
import { artifactBrief, artifactCreate } from '../lib/nativeApi';
import { sendPageEvent } from '../lib/pageEvents';
import { Button } from '../lib/ui/button';
import { Spinner } from './Spinner';
import { loadArtifactTemplates } from './templates';
import type { SuggestedDocumentInfo } from './types';

export interface StartedDocument {
  cuid: string;
  title: string;
}

interface Props {
  suggestion: SuggestedDocumentInfo;
  projectUuid: string | undefined;
  started: StartedDocument | undefined;
  onStarted: (document: StartedDocument) => void;
  onOpenArtifact?: (cuid: string) => void;
  /** Whether the chat still shows the project the start was made for. */
  isCurrentProject: (projectUuid: string) => boolean;
}

export function SuggestedDocument({ suggestion, projectUuid, started, onStarted, onOpenArtifact, isCurrentProject }: Props) {
  const [starting, setStarting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  if (!projectUuid || !onOpenArtifact) return null;

  if (started)
    return (
      <button
        type="button"
        className="bg-card hover:bg-muted flex w-full items-center justify-between gap-3 rounded-lg border px-3 py-2.5 text-left text-sm"
        onClick={() => onOpenArtifact(started.cuid)}
      >
        <span className="truncate font-medium">{started.title}</span>
        <span className="text-muted-foreground flex shrink-0 items-center gap-1.5 text-xs">
          <FileTextIcon aria-hidden="true" className="size-3.5" />
          View document
        </span>
      </button>
    );

  const start = async () => {
    if (starting) return;
    setStarting(true);
    setError(null);
    let artifact: StartedDocument;
    try {
      const templates = await loadArtifactTemplates();
      const template = templates.find((t) => t.sku === suggestion.templateSku);
      if (!template) throw 'That document type is no longer available.';
      const answer = (await artifactCreate(projectUuid, template.cuid)) as { artifact?: StartedDocument } | null;
      if (!answer?.artifact?.cuid) throw 'The server did not return the new document.';
      artifact = { cuid: answer.artifact.cuid, title: answer.artifact.title ?? suggestion.templateName };
    } catch (e) {
      setError(errorText(e));
      setStarting(false);
      return;
    }
    onStarted(artifact);
    sendPageEvent('project:document-created', projectUuid);
    try {
      await artifactBrief(projectUuid, artifact.cuid, suggestion.context);
    } catch (e) {
      console.error('[artifacts] seed turn failed:', e);
    }
    setStarting(false);
    if (isCurrentProject(projectUuid)) onOpenArtifact(artifact.cuid);
  };

  return (
    <div className="bg-card flex flex-col gap-1.5 rounded-lg border px-3 py-2.5 text-sm" data-slot="suggested-document">
      <div className="flex items-center justify-between gap-3">
        <span className="truncate font-medium">{suggestion.templateName}</span>
        <Button variant="outline" size="xs" disabled={starting} onClick={start}>
          {starting ? <Spinner className="size-3" /> : <SparklesIcon aria-hidden="true" />}
          {starting ? 'Starting…' : 'Start'}
        </Button>
      </div>
      {error && <p role="alert" className="text-destructive text-xs">{error}</p>}
    </div>
  );
}
