import { useState } from 'react';
import { ChevronRightIcon, Loader2Icon, TriangleAlertIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Collapsible, CollapsibleContent } from '../lib/ui/collapsible';
import { cn } from '../lib/utils';
import { companyRows, companyTitle, secondaryListingsText } from './cardText';
import { FactBadge } from './FactBadge';
import type { ResolvedCompany } from './intakeTypes';
import { texts } from './serviceValues';

export interface CompanyCardProps {
  candidate: ResolvedCompany;
  busy: boolean;
  onStart: () => void;
  onReject: () => void;
}


/** A resolved company with the source of every fact; the user starts the project from here. */
export function CompanyCard({ candidate, busy, onStart, onReject }: CompanyCardProps) {
  const warnings = texts(candidate.warnings).filter(Boolean);
  const unresolved = texts(candidate.unresolved).filter(Boolean);
  const secondary = secondaryListingsText(candidate);
  const description = typeof candidate.description === 'string' ? candidate.description : '';
  const [unresolvedOpen, setUnresolvedOpen] = useState(false);
  return (
    <section data-slot="company-card" className="flex flex-col gap-4 rounded-xl border bg-card p-5 shadow-xs">
      <header className="flex flex-wrap items-center gap-2.5">
        <h3 className="m-0 text-[17px] font-semibold break-words">{companyTitle(candidate)}</h3>
        {candidate.registryBacked === true ? (
          <FactBadge look="primary">Verified</FactBadge>
        ) : (
          <FactBadge look="warning">Partly unverified</FactBadge>
        )}
      </header>
      {description && <p className="m-0 text-sm text-muted-foreground">{description}</p>}
      {warnings.length > 0 && (
        <div role="note" className="rounded-lg border border-warning/35 bg-warning/10 px-4 py-3 text-sm">
          <p className="m-0 flex items-center gap-2 font-semibold text-warning">
            <TriangleAlertIcon className="size-4" aria-hidden="true" /> Worth checking before you save
          </p>
          <ul className="m-0 mt-1.5 list-disc pl-5">
            {warnings.map((w, i) => (
              <li key={i}>{w}</li>
            ))}
          </ul>
        </div>
      )}
      <dl className="m-0 grid grid-cols-[9rem_1fr] gap-x-4 gap-y-2.5 text-sm">
        {companyRows(candidate).map((row) => (
          <div key={row.field} className="contents">
            <dt className="text-muted-foreground">{row.label}</dt>
            <dd className="m-0 flex min-w-0 flex-col gap-0.5">
              <span className="flex flex-wrap items-center gap-2">
                <span className={cn('break-all', row.mono && 'font-mono text-[13px]')}>{row.value}</span>
                {row.badge && <FactBadge look={row.badge.look}>{row.badge.text}</FactBadge>}
              </span>
              {row.note && <span className="text-[13px] text-muted-foreground">{row.note}</span>}
              {row.warn && <span className="text-[13px] text-warning">{row.warn}</span>}
            </dd>
          </div>
        ))}
      </dl>
      {secondary && <p className="m-0 text-sm text-muted-foreground">Also trades as {secondary}</p>}
      {unresolved.length > 0 && (
        <Collapsible open={unresolvedOpen} onOpenChange={setUnresolvedOpen} className="text-sm">
          {/* The kit's button toggles it, so the control keeps the kit's look */}
          <Button
            variant="ghost"
            size="sm"
            className="-ml-2 text-muted-foreground"
            aria-expanded={unresolvedOpen}
            onClick={() => setUnresolvedOpen((open) => !open)}
          >
            <ChevronRightIcon className={cn('transition-transform', unresolvedOpen && 'rotate-90')} aria-hidden="true" />
            What we couldn’t establish ({unresolved.length})
          </Button>
          <CollapsibleContent>
            <ul className="m-0 mt-1 list-disc pl-9 text-muted-foreground">
              {unresolved.map((u, i) => (
                <li key={i}>{u}</li>
              ))}
            </ul>
          </CollapsibleContent>
        </Collapsible>
      )}
      <footer className="flex flex-wrap gap-2 border-t pt-4">
        <Button disabled={busy} onClick={onStart}>
          {busy ? (
            <>
              <Loader2Icon className="animate-spin" aria-hidden="true" /> Starting…
            </>
          ) : (
            'Start Project'
          )}
        </Button>
        <Button variant="outline" disabled={busy} onClick={onReject}>
          Not this company
        </Button>
      </footer>
    </section>
  );
}
