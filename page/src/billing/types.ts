// The billing answers as the page reads them. The service decides every value; the page only shows them.
import type { PurchaseItem } from '../lib/types';

export type { PurchaseItem };

export interface PaymentCard {
  brand?: string | null;
  last4?: string | null;
  expMonth?: number | null;
  expYear?: number | null;
}

export interface Wallet {
  balance: number;
  agentsRun?: number | null;
  status?: string | null;
  publishableKey?: string | null;
  card?: PaymentCard | null;
}

export type LedgerType = 'usage' | 'refund' | 'purchase' | 'grant' | 'adjustment' | 'failed_charge';
export type LedgerFilter = 'all' | 'usage' | 'purchases';

export interface LedgerEntry {
  id: string;
  type: LedgerType | string;
  createdAt: string;
  deltaAgents: number;
  amountCents: number | null;
  balanceAfter: number;
  description: string;
  item?: string | null;
  report?: { name?: string | null } | null;
  project?: { uuid: string; name?: string | null } | null;
  hasReceipt?: boolean;
}

export interface LedgerPage {
  entries: LedgerEntry[];
  nextCursor: string | null;
}

export interface Plan {
  key: string;
  kind: 'bundle' | 'payg' | string;
  name?: string | null;
  priceCents: number;
  includedAgents?: number | null;
}

export interface AgentsQuote {
  unitPriceCents: number;
  totalCents: number;
}

export interface PaymentOutcome {
  status: string;
  clientSecret?: string | null;
  message?: string | null;
}

export interface OveragePreview {
  previewId: string;
  unitPriceCents: number;
  totalCents: number;
}

/** What the order line shows. */
export interface OrderDetails {
  title: string;
  detail?: string;
  totalCents: number;
}

/** The order under review. */
export interface PendingOrder {
  item: PurchaseItem;
  summary: OrderDetails;
}
