// One written document in the left pane: its briefing while it is being scoped, else its sections,
// shown live from the generation's progress events while the service writes them.
import { CircleAlertIcon, InfoIcon } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { renderMarkdown } from '../lib/markdown';
import { artifactGenerate, artifactGet, listenArtifactProgress } from '../lib/nativeApi';
import { NotableRegion } from '../lib/noteCapture/NotableRegion';
import { sendPageEvent } from '../lib/pageEvents';
import { useLatestLoad } from '../lib/useLatestLoad';
import { useNativeEvent } from '../lib/useNativeEvent';
import { BackButton } from './BackButton';
import { BriefingChat } from './BriefingChat';
import { gapNoteText, isGoneError, sectionSourceTitles } from './format';
import { Spinner } from './Spinner';
import type { Artifact, ArtifactSection } from './types';

interface Props {
  projectUuid: string;
  artifactCuid: string;
  onBack: () => void;
  onGone: () => void;
}

/** Progress events of one artifact, folded into streamed text per section key. */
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
  if (event === 'section-done') {
    if (key === null || !streamed.has(key)) return { streamed, reload: true };
    const next = new Map(streamed);
    next.delete(key);
    return { streamed: next, reload: true };
  }
  return { streamed, reload: false };
}

export function ArtifactView({ projectUuid, artifactCuid, onBack, onGone }: Props) {
  const [artifact, setArtifact] = useState<Artifact | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [streamed, setStreamed] = useState<Map<string, string>>(new Map());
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
    load();
  }, [load]);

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

  const addResearch = (sku: string) =>
    sendPageEvent('project:run-requested', { projectUuid, sku, name: sku, focus: null });

  if (error)
    return (
      <div className="flex h-full flex-col gap-3" data-slot="artifact-view">
        <div>
          <BackButton onClick={onBack} />
        </div>
        <p role="alert" className="text-destructive m-0 text-sm whitespace-pre-line">{error}</p>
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
      <BriefingChat
        projectUuid={projectUuid}
        artifactCuid={artifactCuid}
        title={artifact.title}
        onBack={onBack}
        onWrite={() => void write()}
        onAddResearch={addResearch}
      />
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
