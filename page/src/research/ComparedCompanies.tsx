// The companies of a comparison under its summary; a company with a written summary opens its reader.
import type { ComparableReport } from '../lib/researchRecords';
import { comparableStatusCell, isReadableComparable } from './panelStatus';
import { StatusLabel } from './StatusLabel';

export function ComparedCompanies({ comparables, onOpen }: { comparables: ComparableReport[]; onOpen: (name: string) => void }) {
  if (!comparables.length) return null;
  return (
    <section className="mt-6 grid gap-2">
      <h3 className="m-0 text-sm font-semibold">Companies compared</h3>
      <ul className="m-0 grid list-none gap-1 p-0">
        {comparables.map((company) => {
          const readable = isReadableComparable(company);
          return (
            <li key={company.name}>
              <div
                role={readable ? 'button' : undefined}
                tabIndex={readable ? 0 : undefined}
                title={readable ? `Open ${company.name}` : company.name}
                onClick={readable ? () => onOpen(company.name) : undefined}
                onKeyDown={
                  readable
                    ? (e) => {
                        if (e.key === 'Enter' || e.key === ' ') {
                          e.preventDefault();
                          onOpen(company.name);
                        }
                      }
                    : undefined
                }
                className={
                  'flex items-center justify-between gap-3 rounded-md border px-3 py-2 text-sm ' +
                  (readable ? 'group hover:bg-accent cursor-pointer' : '')
                }
              >
                <span className="truncate group-hover:underline">{company.name}</span>
                <StatusLabel cell={comparableStatusCell(company)} />
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
