// Copy and "Download as…" of a finished report or compared company, revealed on hover.
import { CopyIcon, DownloadIcon, Loader2Icon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../lib/ui/dropdown-menu';

export type DownloadFormat = 'docx' | 'pdf' | 'md';

export interface RowToolsProps {
  copying: boolean;
  downloading: boolean;
  onCopy: () => void;
  onDownload: (format: DownloadFormat) => void;
  className?: string;
}

export function RowTools({ copying, downloading, onCopy, onDownload, className }: RowToolsProps) {
  const busy = copying || downloading;
  return (
    <>
      <Button variant="ghost" size="icon-xs" className={className} title="Copy raw markdown" aria-label="Copy raw markdown" disabled={busy} onClick={onCopy}>
        {copying ? <Loader2Icon className="animate-spin" /> : <CopyIcon />}
      </Button>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="icon-xs" className={className} title="Download as…" aria-label="Download as…" disabled={busy}>
            {downloading ? <Loader2Icon className="animate-spin" /> : <DownloadIcon />}
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent>
          <DropdownMenuItem onSelect={() => onDownload('docx')}>Download Word</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => onDownload('pdf')}>Download PDF</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => onDownload('md')}>Download MD</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </>
  );
}
