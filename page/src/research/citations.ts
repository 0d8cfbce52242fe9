// What a citation popover derives from the link it was opened on.

export interface OpenCitation {
  url: string;
  index: string;
  label: string;
  rect: { top: number; left: number; width: number; height: number };
}

export const COMPANY_DATABASE_LABEL = 'Company database';

/** Citations of the company database explain themselves instead of previewing a web page. */
export function isCompanyDatabaseCitation(label: string, datafeedLabel?: string | null): boolean {
  const lower = label.toLowerCase();
  if (lower === COMPANY_DATABASE_LABEL.toLowerCase()) return true;
  return !!datafeedLabel && lower === datafeedLabel.toLowerCase();
}

/** The cited page's host without one leading "www."; the address itself when it is not absolute. */
export function citationHost(url: string): string {
  try {
    const host = new URL(url).hostname;
    return host.startsWith('www.') ? host.slice(4) : host;
  } catch {
    return url;
  }
}
