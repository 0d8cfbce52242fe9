// Company-database facts at the head of a report's research: a table of fields, the description,
// then one section per sub-record.
import { forwardRef, useMemo } from 'react';
import type { EntityFacts } from '../lib/researchRecords';
import { entityLayout, type FactRow } from './entityFacts';

function FactTable({ rows }: { rows: FactRow[] }) {
  return (
    <table className="w-full table-fixed border-collapse overflow-hidden rounded-md border text-sm">
      <tbody>
        {rows.map(([label, value], i) => (
          <tr key={`${label}-${i}`} className="border-b last:border-b-0">
            <th scope="row" className="text-muted-foreground w-[38%] px-3 py-1.5 text-left align-top font-normal whitespace-nowrap">
              {label}
            </th>
            <td className="px-3 py-1.5 align-top break-words">{value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export const EntityRecord = forwardRef<HTMLDivElement, { facts: EntityFacts | null | undefined }>(function EntityRecord(
  { facts },
  ref,
) {
  const layout = useMemo(() => entityLayout(facts), [facts]);
  if (!layout) return null;
  return (
    <div ref={ref} className="mb-6 grid gap-3" data-testid="entity-record">
      <div className="flex items-baseline justify-between gap-3">
        <h3 className="m-0 text-sm font-semibold">Entity record</h3>
        <span className="text-muted-foreground text-xs">External record · not independently verified</span>
      </div>
      <FactTable rows={layout.rows} />
      {layout.description && <p className="text-muted-foreground m-0 text-sm">{layout.description}</p>}
      {layout.sections.map((section) => (
        <section key={section.label} className="grid gap-2">
          <h4 className="text-muted-foreground m-0 text-xs font-semibold tracking-wide uppercase">{section.label}</h4>
          {section.rows.length > 0 && <FactTable rows={section.rows} />}
          {section.groups.map((group) => (
            <div key={group.label} className="grid gap-1">
              <div className="text-xs font-medium">{group.label}</div>
              <ul className="text-muted-foreground m-0 grid list-none gap-1 p-0 text-sm">
                {group.items.map((item, i) => (
                  <li key={i}>
                    {item.name && <span className="text-foreground font-medium">{item.name}</span>}
                    {item.name && item.description && ' — '}
                    {item.description}
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
});
