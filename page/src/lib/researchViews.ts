// The props the project workspace hands the research feature's views. Both features build on these;
// the shell passes the research components into the workspace, so neither imports the other.
import type { ComponentType } from 'react';

export interface ResearchPanelSlotProps {
  projectUuid: string;
  projectName: string;
  projectSubjectKind: string | null;
  openReportUuid: string | null;
  onReportGone: () => void;
  onOpenReport: (item: { uuid: string }) => void;
  onOpenComparable: (item: { uuid: string }, companyName: string) => void;
}
export interface ReportReaderSlotProps {
  projectUuid: string;
  reportUuid: string;
  onBack: () => void;
  onOpenComparable: (companyName: string) => void;
}
export interface ComparableReportReaderSlotProps {
  projectUuid: string;
  reportUuid: string;
  companyName: string;
  onBack: () => void;
}

/** The run dialog for one product; it is open exactly while `sku` is set. */
export interface RunDialogSlotProps {
  projectUuid: string;
  projectName: string;
  sku: string | null;
  productName: string;
  onOpenChange: (open: boolean) => void;
  onStarted: () => void;
  onGateReady: (reportUuid: string) => void;
}

export interface ResearchViews {
  ResearchPanel: ComponentType<ResearchPanelSlotProps>;
  ReportReader: ComponentType<ReportReaderSlotProps>;
  ComparableReportReader: ComponentType<ComparableReportReaderSlotProps>;
  RunDialog: ComponentType<RunDialogSlotProps>;
}
