// An uploaded document's summary in the left pane, with a download of the original.
import { DownloadIcon } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { errorText } from '../lib/bridge';
import { renderMarkdown } from '../lib/markdown';
import { documentsDownload, documentsGet } from '../lib/nativeApi';
import { NotableRegion } from '../lib/noteCapture/NotableRegion';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { SavedTo } from '../lib/ui/saved-to';
import { useLatestLoad } from '../lib/useLatestLoad';
import { BackButton } from './BackButton';
import { documentShownName } from './format';
import { Spinner } from './Spinner';
import type { UploadedDocument } from './types';

interface Props {
  projectUuid: string;
  documentCuid: string;
  onBack: () => void;
}

export function DocumentSummaryView({ projectUuid, documentCuid, onBack }: Props) {
  const [doc, setDoc] = useState<UploadedDocument | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const [downloadError, setDownloadError] = useState<string | null>(null);
  const loader = useLatestLoad();

  useEffect(() => {
    setDoc(null);
    setError(null);
    setSavedPath(null);
    setDownloadError(null);
    loader.run(() => documentsGet(projectUuid, documentCuid), {
      onValue: (answer) => {
        const found = (answer as { document?: UploadedDocument } | null)?.document;
        if (found && typeof found === 'object') setDoc(found);
      },
      onError: setError,
    });
    return loader.cancel;
  }, [loader, projectUuid, documentCuid]);

  const summary = doc?.summary;
  const html = useMemo(() => (summary ? renderMarkdown(summary, { breaks: false }) : ''), [summary]);
  const shown = doc ? documentShownName(doc) : '…';

  const download = async (found: UploadedDocument) => {
    setDownloadError(null);
    try {
      const path = await documentsDownload(projectUuid, documentCuid, documentShownName(found));
      if (path) setSavedPath(path);
    } catch (e) {
      setDownloadError(errorText(e));
    }
  };

  return (
    <div className="flex h-full min-h-0 flex-col gap-3" data-slot="document-summary">
      <div className="flex items-center gap-2">
        <BackButton onClick={onBack} />
        <h2 className="m-0 min-w-0 flex-1 truncate text-base font-semibold">{shown}</h2>
        {doc && (
          <Button
            variant="outline"
            size="sm"
            title="Save the original file to your computer"
            onClick={() => void download(doc)}
          >
            <DownloadIcon aria-hidden="true" />
            Download
          </Button>
        )}
      </div>
      <ErrorLine className="text-xs whitespace-pre-line">{downloadError}</ErrorLine>
      {savedPath && <SavedTo path={savedPath} />}
      <div tabIndex={0} className="min-h-0 flex-1 overflow-y-auto pr-2 rounded-md focus-visible:outline-2 focus-visible:outline-ring">
        {error ? (
          <ErrorLine className="whitespace-pre-line">{error}</ErrorLine>
        ) : doc ? (
          summary ? (
            <NotableRegion source="document" label={shown} projectUuid={projectUuid}>
              <div className="md" dangerouslySetInnerHTML={{ __html: html }} />
            </NotableRegion>
          ) : (
            <p className="text-muted-foreground m-0 text-sm">{doc.processingError || 'This document has no summary yet.'}</p>
          )
        ) : (
          <div className="text-muted-foreground flex items-center gap-2 text-sm">
            <Spinner />
            Loading…
          </div>
        )}
      </div>
    </div>
  );
}
