// One written document in the left pane: its briefing while it is being scoped, else its sections,
// shown live from the generation's progress events while the service writes them.
import { CircleAlertIcon, InfoIcon } from 'lucide-react';
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type ComponentType } from 'react';
import { errorText } from '../lib/bridge';
import { renderMarkdown } from '../lib/markdown';
import { artifactGenerate, artifactGet, listenArtifactProgress } from '../lib/nativeApi';
import { NotableRegion } from '../lib/noteCapture/NotableRegion';
import { sendPageEvent } from '../lib/pageEvents';
import type { RunDialogSlotProps } from '../lib/researchViews';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { useNativeEvent } from '../lib/useNativeEvent';
import { BackButton } from './BackButton';
import { BriefingChat } from './BriefingChat';
import { gapNoteText, isGoneError, sectionSourceTitles } from './format';
import { Spinner } from './Spinner';
import type { Artifact, ArtifactSection } from './types';

export interface ArtifactViewProps {
  projectUuid: string;
  artifactCuid: string;
  onBack: () => void;
  onGone: () => void;
  /** The research feature's run dialog, handed over by the workspace, for the briefing's suggestions. */
  RunDialog: ComponentType<RunDialogSlotProps>;
}

/**
 * Progress events of one artifact, folded into streamed text per section key. "section-done" asks for
 * a reload; the section's streamed text stays on screen until that reload brings the stored text.
 */
export function applyArtifactProgress(
  streamed: Map<string, string>,
  artifactCuid: string,
  event: string,
  payload: Record<string, unknown>,
): { streamed: Map<string, string>; reload: boolean } {
  if (payload.artifactCuid !== artifactCuid) return { streamed, reload: false };
  const key = typeof payload.key === 'string' ? payload.key : null;
  if (event === 'delta' && key !== null) {
    const piece = typeof payload.markdown === 'string' ? payload.markdown : '';
    if (!piece) return { streamed, reload: false };
    return { streamed: new Map(streamed).set(key, (streamed.get(key) ?? '') + piece), reload: false };
  }
  return { streamed, reload: event === 'section-done' };
}

/** Streamed text gives way once its section's stored text has loaded. */
export function dropStoredSections(streamed: Map<string, string>, artifact: Artifact): Map<string, string> {
  const stored = (artifact.sections ?? []).filter((section) => section.markdown != null && streamed.has(section.key));
  if (stored.length === 0) return streamed;
  const next = new Map(streamed);
  for (const section of stored) next.delete(section.key);
  return next;
}

export function ArtifactView({ projectUuid, artifactCuid, onBack, onGone, RunDialog }: ArtifactViewProps) {
  const [artifact, setArtifact] = useState<Artifact | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [streamed, setStreamed] = useState<Map<string, string>>(new Map());
  const [researchSku, setResearchSku] = useState<string | null>(null);
  const loader = useLatestLoad();
  const shown = useRef({ projectUuid, artifactCuid });
  shown.current = { projectUuid, artifactCuid };
  const goneRef = useRef(onGone);
  goneRef.current = onGone;

  const load = useCallback(() => {
    loader.run(() => artifactGet(projectUuid, artifactCuid), {
      onValue: (answer) => {
        const found = (answer as { artifact?: Artifact } | null)?.artifact;
        if (!found || typeof found !== 'object') return;
        setArtifact(found);
        setStreamed((map) => dropStoredSections(map, found));
        setError(null);
      },
      onError: (message) => {
        if (isGoneError(message)) goneRef.current();
        else setError(message);
      },
    });
  }, [loader, projectUuid, artifactCuid]);
  const latestLoad = useRef(load);
  latestLoad.current = load;

  useEffect(() => {
    setArtifact(null);
    setStreamed(new Map());
    setError(null);
    loader.cancel(); // an answer for the artifact shown before must not land on this one
    load();
  }, [load, loader]);

  useNativeEvent(listenArtifactProgress, (event, payload) => {
    const cuid = shown.current.artifactCuid;
    setStreamed((map) => applyArtifactProgress(map, cuid, event, payload).streamed);
    if (applyArtifactProgress(new Map(), cuid, event, payload).reload) latestLoad.current();
  });

  const write = async () => {
    const asked = { projectUuid, artifactCuid };
    setArtifact((a) => (a ? { ...a, status: 'generating' } : a));
    let failure: string | null = null;
    try {
      await artifactGenerate(asked.projectUuid, asked.artifactCuid);
    } catch (e) {
      failure = errorText(e);
    }
    // The view may have moved on to another document or project meanwhile.
    if (shown.current.projectUuid !== asked.projectUuid || shown.current.artifactCuid !== asked.artifactCuid) return;
    if (failure !== null) setError(failure);
    latestLoad.current();
  };

  if (error)
    return (
      <div className="flex h-full flex-col gap-3" data-slot="artifact-view">
        <div>
          <BackButton onClick={onBack} />
        </div>
        <ErrorLine className="whitespace-pre-line">{error}</ErrorLine>
      </div>
    );
  if (!artifact)
    return (
      <div className="flex h-full items-center justify-center" data-slot="artifact-view">
        <Spinner />
      </div>
    );
  if (artifact.status === 'draft' || artifact.status === 'briefing')
    return (
      <>
        <BriefingChat
          projectUuid={projectUuid}
          artifactCuid={artifactCuid}
          title={artifact.title}
          onBack={onBack}
          onWrite={() => void write()}
          onAddResearch={setResearchSku}
        />
        {/* The suggestion's research, run for this project under the document's title. */}
        <Suspense fallback={null}>
          <RunDialog
            projectUuid={projectUuid}
            projectName={artifact.title}
            sku={researchSku}
            productName={researchSku ?? ''}
            onOpenChange={(open) => !open && setResearchSku(null)}
            onStarted={() => sendPageEvent('project:research-started', projectUuid)}
            onGateReady={() => setResearchSku(null)}
          />
        </Suspense>
      </>
    );
  return <WrittenDocument artifact={artifact} streamed={streamed} projectUuid={projectUuid} onBack={onBack} />;
}

function WrittenDocument({
  artifact,
  streamed,
  projectUuid,
  onBack,
}: {
  artifact: Artifact;
  streamed: Map<string, string>;
  projectUuid: string;
  onBack: () => void;
}) {
  const sections = artifact.sections ?? [];
  return (
    <div className="flex h-full min-h-0 flex-col gap-3" data-slot="artifact-view">
      <div className="flex items-center gap-2">
        <BackButton onClick={onBack} />
        <h2 className="m-0 min-w-0 flex-1 truncate text-base font-semibold">{artifact.title}</h2>
        {artifact.status === 'generating' && (
          <span className="text-muted-foreground flex shrink-0 items-center gap-1.5 text-xs">
            <Spinner className="size-3.5" />
            Writing
          </span>
        )}
      </div>
      <div tabIndex={0} className="min-h-0 flex-1 overflow-y-auto pr-2 rounded-md focus-visible:outline-2 focus-visible:outline-ring">
        <NotableRegion source="document" label={artifact.title} projectUuid={projectUuid} className="md">
          {sections.map((section) => (
            <SectionBlock
              key={section.key}
              section={section}
              streamedText={streamed.get(section.key)}
              showCitations={artifact.showCitations === true}
            />
          ))}
        </NotableRegion>
      </div>
    </div>
  );
}

function SectionBlock({
  section,
  streamedText,
  showCitations,
}: {
  section: ArtifactSection;
  streamedText: string | undefined;
  showCitations: boolean;
}) {
  const text = section.markdown ?? streamedText ?? '';
  const html = useMemo(() => (text ? renderMarkdown(text) : ''), [text]);
  const note = gapNoteText(section);
  const sources = showCitations ? sectionSourceTitles(section) : [];
  return (
    <section className="mb-6" data-slot="artifact-section">
      <h2>{section.title}</h2>
      {section.status === 'failed' ? (
        <p className="text-destructive flex items-center gap-2">
          <CircleAlertIcon aria-hidden="true" className="size-4 shrink-0" />
          {section.errorMessage || 'This section could not be written.'}
        </p>
      ) : html ? (
        <div dangerouslySetInnerHTML={{ __html: html }} />
      ) : (
        <p className="text-muted-foreground flex items-center gap-2 text-sm">
          <Spinner className="size-3.5" />
          Waiting
        </p>
      )}
      {note && (
        <p className="text-muted-foreground flex items-start gap-2 text-sm">
          <InfoIcon aria-hidden="true" className="mt-1 size-3.5 shrink-0" />
          {note}
        </p>
      )}
      {sources.length > 0 && (
        <div className="flex flex-wrap gap-1.5" data-slot="section-source-chips">
          {sources.map((title) => (
            <span key={title} className="bg-card text-muted-foreground rounded-full border px-2.5 py-0.5 text-xs">
              {title}
            </span>
          ))}
        </div>
      )}
    </section>
  );
}
