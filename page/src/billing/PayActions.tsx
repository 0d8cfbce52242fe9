import { Loader2Icon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { formatCents } from './money';

export const REVIEW_NOTE = 'Nothing is charged until you press the Pay button below.';

/** "Back" and "Pay $total"; both off while paying, the pay button spinning meanwhile. */
export function PayActions({ totalCents, paying, onBack, onPay }: {
  totalCents: number;
  paying: boolean;
  onBack: () => void;
  onPay: () => void;
}) {
  const label = `Pay ${formatCents(totalCents)}`;
  return (
    <div className="flex justify-end gap-2">
      <Button variant="outline" disabled={paying} onClick={onBack}>
        Back
      </Button>
      <Button disabled={paying} onClick={onPay} aria-label={label}>
        {paying ? <Loader2Icon className="animate-spin" aria-hidden="true" /> : label}
      </Button>
    </div>
  );
}
