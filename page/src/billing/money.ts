// The billing views' shared words for money, cards and counts.
import { ownValue } from '../lib/utils';
import type { PaymentCard } from './types';

/** "$" and the amount in dollars, two decimals, the locale's grouping: 123456 -> $1,234.56, -250 -> $-2.50. */
export function formatCents(cents: number, locale?: string): string {
  const dollars = (Number.isFinite(cents) ? cents : 0) / 100;
  return '$' + dollars.toLocaleString(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
}

export const CARD_BRAND_NAMES: Readonly<Record<string, string>> = {
  visa: 'Visa',
  mastercard: 'Mastercard',
  amex: 'American Express',
  discover: 'Discover',
  diners: 'Diners Club',
  jcb: 'JCB',
  unionpay: 'UnionPay',
};

export function cardBrandName(brand: string | null | undefined): string {
  if (!brand) return 'Card';
  const known = ownValue(CARD_BRAND_NAMES, brand.toLowerCase());
  if (known) return known;
  return brand.charAt(0).toUpperCase() + brand.slice(1);
}

/** The card in one line: Visa •••• 4242 (or ···· without the last digits). */
export function cardLine(card: PaymentCard): string {
  return `${cardBrandName(card.brand)} •••• ${card.last4 || '····'}`;
}

/** MM/YY, or null when the month or the year is missing. */
export function expiryText(card: PaymentCard): string | null {
  const { expMonth, expYear } = card;
  if (!expMonth || !expYear) return null;
  return `${String(expMonth).padStart(2, '0')}/${String(expYear % 100).padStart(2, '0')}`;
}

/** True from local midnight on the first day of the month after the expiry month. */
export function cardExpired(expMonth: number | null | undefined, expYear: number | null | undefined, now = new Date()): boolean {
  if (!expMonth || !expYear) return false;
  // Month index expMonth is the month after (Date rolls December over into January).
  return now.getTime() >= new Date(expYear, expMonth, 1).getTime();
}

/** "1 agent", "2 agents". */
export function agentsText(count: number): string {
  return `${count} agent${count === 1 ? '' : 's'}`;
}
