// A company the candidate set missed, verified by the service before it joins the review.
import { useState } from 'react';
import { Loader2Icon } from 'lucide-react';
import { validateFanOutCandidate } from '../lib/nativeApi';
import type { CandidateCheck } from '../lib/researchRecords';
import { Badge } from '../lib/ui/badge';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { Input } from '../lib/ui/input';
import { useLatestLoad } from '../lib/useLatestLoad';
import { isDuplicateDomain } from './review';

export interface AddComparableProps {
  projectUuid: string;
  reportUuid: string;
  added: CandidateCheck[];
  onAdd: (company: CandidateCheck) => void;
  onRemove: (domain: string) => void;
}

export function AddComparable({ projectUuid, reportUuid, added, onAdd, onRemove }: AddComparableProps) {
  const [name, setName] = useState('');
  const [website, setWebsite] = useState('');
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A verification answers for the review it was asked from: one that ends after the form went away
  // (another report, a closed review) is dropped, never added to whatever list is open then.
  const check = useLatestLoad();
  const canVerify = !!name.trim() && !!website.trim() && !checking;

  const verify = () => {
    if (!canVerify) return;
    setChecking(true);
    setError(null);
    check.run(() => validateFanOutCandidate(projectUuid, reportUuid, name.trim(), website.trim()), {
      onValue: (value) => {
        setChecking(false);
        const answer = value as CandidateCheck | null;
        if (!answer || typeof answer !== 'object' || answer.ok === false) {
          setError(answer?.reason || null);
        } else if (isDuplicateDomain(added, answer.domain)) {
          setError(`${answer.name} is already on the list.`);
        } else {
          onAdd(answer);
          setName('');
          setWebsite('');
        }
      },
      onError: (message) => {
        setChecking(false);
        setError(message);
      },
    });
  };

  return (
    <section className="grid gap-3 rounded-lg border p-4">
      <div className="grid gap-1">
        <h3 className="m-0 text-sm font-semibold">
          Add a company{added.length > 0 && ` · ${added.length}`}
        </h3>
        <p className="text-muted-foreground m-0 text-xs">
          Something the list missed. Both fields are required — the website is what gets checked, and it is where the research starts.
        </p>
      </div>
      {added.map((company) => (
        <div key={company.domain} className="bg-muted/40 grid gap-0.5 rounded-md border px-3 py-2 text-sm">
          <div className="flex items-center gap-2">
            <span className="min-w-0 truncate font-medium">{company.name}</span>
            <Badge variant="secondary">Verified</Badge>
            <span className="text-muted-foreground min-w-0 truncate font-mono text-xs">{company.domain}</span>
            <Button
              variant="link"
              size="xs"
              className="text-muted-foreground ml-auto"
              aria-label={`Remove ${company.name}`}
              onClick={() => onRemove(company.domain)}
            >
              Remove
            </Button>
          </div>
          {company.whatTheyDo && <span className="text-muted-foreground text-xs">{company.whatTheyDo}</span>}
        </div>
      ))}
      <div className="grid gap-2 sm:grid-cols-[1fr_1fr_auto]">
        <Input
          aria-label="Company name"
          placeholder="Company name"
          value={name}
          onChange={(e) => {
            setName(e.target.value);
            setError(null);
          }}
        />
        <Input
          aria-label="Website"
          placeholder="e.g. example.com"
          value={website}
          onChange={(e) => {
            setWebsite(e.target.value);
            setError(null);
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              verify();
            }
          }}
        />
        <Button variant="outline" disabled={!canVerify} onClick={verify}>
          {checking ? (
            <>
              <Loader2Icon className="animate-spin" />
              Checking…
            </>
          ) : (
            'Verify'
          )}
        </Button>
      </div>
      <ErrorLine className="text-xs">{error}</ErrorLine>
    </section>
  );
}
