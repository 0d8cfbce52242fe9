import { documentsUpload, UPLOAD_FILE_FILTER } from '../lib/nativeApi';
import { openFileDialog } from '../lib/plugins';

export type PickAndUploadResult =
  | { cancelled: true }
  | { cancelled: false; uploaded: number; failures: { name: string; error: string }[] };

/** The open-file dialog, then the upload of whatever was chosen. Rejects with the failing step's text. */
export async function pickAndUploadDocuments(projectUuid: string): Promise<PickAndUploadResult> {
  const chosen = await openFileDialog({ multiple: true, filters: [UPLOAD_FILE_FILTER] });
  const paths = chosen === null || chosen === undefined ? [] : Array.isArray(chosen) ? chosen : [chosen];
  if (paths.length === 0) return { cancelled: true };
  const result = await documentsUpload(projectUuid, paths);
  return {
    cancelled: false,
    uploaded: Array.isArray(result?.uploaded) ? result.uploaded.length : 0,
    failures: Array.isArray(result?.failures) ? result.failures : [],
  };
}
