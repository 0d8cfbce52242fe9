// The feature views, each loaded on first use as its own chunk so that start-up runs only the frame
// (and the home view, every start's first screen, which the frame holds itself).
import { lazy } from 'react';
import type { ResearchViews } from '../lib/researchViews';

export const ProjectsView = lazy(() => import('../projects/ProjectsView').then((m) => ({ default: m.ProjectsView })));
export const ProjectHeaderTools = lazy(() =>
  import('../projects/ProjectHeaderTools').then((m) => ({ default: m.ProjectHeaderTools })),
);
export const RemoveProjectDialog = lazy(() =>
  import('../projects/RemoveProjectDialog').then((m) => ({ default: m.RemoveProjectDialog })),
);
export const ProjectWorkspace = lazy(() =>
  import('../workspace/ProjectWorkspace').then((m) => ({ default: m.ProjectWorkspace })),
);
export const DailyBriefView = lazy(() => import('../briefs/DailyBriefView').then((m) => ({ default: m.DailyBriefView })));
export const BillingView = lazy(() => import('../billing/BillingView').then((m) => ({ default: m.BillingView })));

/** The research views the workspace shows; the shell hands them over so the two features stay apart. */
export const researchViews: ResearchViews = {
  ResearchPanel: lazy(() => import('../research/ResearchPanel').then((m) => ({ default: m.ResearchPanel }))),
  ReportReader: lazy(() => import('../research/ReportReader').then((m) => ({ default: m.ReportReader }))),
  ComparableReportReader: lazy(() =>
    import('../research/ComparableReportReader').then((m) => ({ default: m.ComparableReportReader })),
  ),
  RunDialog: lazy(() => import('../research/RunDialog').then((m) => ({ default: m.RunDialog }))),
};
