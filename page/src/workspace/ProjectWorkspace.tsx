// The open project: the left view (chat, or what was opened) beside the research, uploads and
// documents panels. The workspace owns only that choice and the split.
import { Suspense, useState } from 'react';
import { NoteCapture } from '../lib/noteCapture/NoteCapture';
import type { ResearchViews } from '../lib/researchViews';
import type { Project } from '../lib/types';
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from '../lib/ui/resizable';
import { ArtifactView } from './ArtifactView';
import { DocumentSummaryView } from './DocumentSummaryView';
import { DocumentsPanel } from './DocumentsPanel';
import { ProjectChat } from './ProjectChat';
import { Spinner } from './Spinner';
import { UploadsPanel } from './UploadsPanel';

export interface ProjectWorkspaceProps {
  project: Project;
  /** The research feature's panel and readers, supplied by the shell. */
  research: ResearchViews;
}

interface OpenItems {
  artifact: string | null;
  report: string | null;
  comparable: string | null;
  document: string | null;
}
const NOTHING_OPEN: OpenItems = { artifact: null, report: null, comparable: null, document: null };

const waiting = (
  <div className="flex h-full items-center justify-center">
    <Spinner />
  </div>
);

export function ProjectWorkspace({ project, research }: ProjectWorkspaceProps) {
  const uuid = project.uuid ?? '';
  const [open, setOpen] = useState<OpenItems>(NOTHING_OPEN);
  const change = (next: Partial<OpenItems>) => setOpen((items) => ({ ...items, ...next }));

  // Another project starts on its chat; the comparable alone is kept (it shows only with a report).
  const [shownUuid, setShownUuid] = useState(uuid);
  if (shownUuid !== uuid) {
    setShownUuid(uuid);
    setOpen((items) => ({ ...items, artifact: null, report: null, document: null }));
  }

  const openReport = (reportUuid: string) => change({ artifact: null, report: reportUuid, comparable: null, document: null });
  const { ResearchPanel, ReportReader, ComparableReportReader } = research;

  let left;
  if (open.artifact)
    left = (
      <ArtifactView
        projectUuid={uuid}
        artifactCuid={open.artifact}
        onBack={() => change({ artifact: null })}
        onGone={() => change({ artifact: null })}
        RunDialog={research.RunDialog}
      />
    );
  else if (open.report && open.comparable)
    left = (
      <ComparableReportReader
        projectUuid={uuid}
        reportUuid={open.report}
        companyName={open.comparable}
        onBack={() => change({ comparable: null })}
      />
    );
  else if (open.report)
    left = (
      <ReportReader
        projectUuid={uuid}
        reportUuid={open.report}
        onBack={() => change({ report: null })}
        onOpenComparable={(companyName) => change({ comparable: companyName })}
      />
    );
  else if (open.document)
    left = <DocumentSummaryView projectUuid={uuid} documentCuid={open.document} onBack={() => change({ document: null })} />;
  else
    left = (
      <ProjectChat
        project={project}
        onOpenDocument={(cuid) => change({ artifact: null, report: null, document: cuid })}
        onOpenReport={(report) => openReport(report.uuid)}
        onOpenArtifact={(cuid) => change({ artifact: cuid, report: null, document: null })}
      />
    );

  return (
    <NoteCapture>
      {/* Fills the frame's content column, which centres narrower views. */}
      <div data-slot="project-workspace" className="flex min-h-0 w-full max-w-none flex-1 self-stretch">
        <ResizablePanelGroup orientation="horizontal" className="min-h-0">
          <ResizablePanel defaultSize="58" minSize={360}>
            <div className="flex h-full min-h-0 flex-col pr-6">
              <Suspense fallback={waiting}>{left}</Suspense>
            </div>
          </ResizablePanel>
          <ResizableHandle withHandle />
          <ResizablePanel defaultSize="42" minSize={260}>
            <ResizablePanelGroup orientation="vertical">
              <ResizablePanel defaultSize="20" minSize={76}>
                <Suspense fallback={waiting}>
                  <ResearchPanel
                    projectUuid={uuid}
                    projectName={project.name ?? ''}
                    projectSubjectKind={typeof project.subjectKind === 'string' ? project.subjectKind : null}
                    openReportUuid={open.report}
                    onReportGone={() => change({ report: null })}
                    onOpenReport={(item) => openReport(item.uuid)}
                    onOpenComparable={(item, companyName) =>
                      change({ artifact: null, report: item.uuid, comparable: companyName, document: null })
                    }
                  />
                </Suspense>
              </ResizablePanel>
              <ResizableHandle />
              <ResizablePanel defaultSize="20" minSize={76}>
                <UploadsPanel
                  projectUuid={uuid}
                  selectedCuid={open.document}
                  onSelect={(cuid) => change({ artifact: null, report: null, document: cuid ?? null })}
                />
              </ResizablePanel>
              <ResizableHandle />
              <ResizablePanel defaultSize="20" minSize={76}>
                <DocumentsPanel
                  projectUuid={uuid}
                  selectedCuid={open.artifact}
                  onOpen={(cuid) => change({ artifact: cuid, report: null, document: null })}
                  onGone={() => change({ artifact: null })}
                />
              </ResizablePanel>
            </ResizablePanelGroup>
          </ResizablePanel>
        </ResizablePanelGroup>
      </div>
    </NoteCapture>
  );
}
