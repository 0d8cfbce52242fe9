import { describe, expect, it } from 'vitest';
import { agentsText, cardBrandName, cardExpired, cardLine, expiryText, formatCents } from '../../../src/billing/money';

describe('formatCents (en-US)', () => {
  it.each([
    [0, '$0.00'],
    [5, '$0.05'],
    [99, '$0.99'],
    [100, '$1.00'],
    [123456, '$1,234.56'],
    [100000000, '$1,000,000.00'],
    [-250, '$-2.50'],
    [Number.NaN, '$0.00'],
  ])('%s cents -> %s', (cents, text) => {
    expect(formatCents(cents, 'en-US')).toBe(text);
  });

  it("follows the locale's separators", () => {
    expect(formatCents(123456, 'de-DE')).toBe('$1.234,56');
  });
});

describe('cardBrandName', () => {
  it.each([
    ['visa', 'Visa'],
    ['VISA', 'Visa'],
    ['amex', 'American Express'],
    ['diners', 'Diners Club'],
    ['unionpay', 'UnionPay'],
    ['link', 'Link'],
    ['cartes_bancaires', 'Cartes_bancaires'],
    [null, 'Card'],
    [undefined, 'Card'],
    ['', 'Card'],
  ])('%s -> %s', (brand, name) => {
    expect(cardBrandName(brand)).toBe(name);
  });

  it('writes a card in one line, with dots for missing digits', () => {
    expect(cardLine({ brand: 'visa', last4: '4242' })).toBe('Visa •••• 4242');
    expect(cardLine({ brand: 'mastercard', last4: null })).toBe('Mastercard •••• ····');
  });
});

describe('card expiry', () => {
  // Local times: a card is good through the last moment of its expiry month.
  it.each([
    [3, 2025, new Date(2025, 2, 31, 23, 59, 59), false],
    [3, 2025, new Date(2025, 3, 1, 0, 0, 0), true],
    [12, 2025, new Date(2025, 11, 31, 23, 59), false],
    [12, 2025, new Date(2026, 0, 1, 0, 0), true],
    [1, 2030, new Date(2025, 5, 1), false],
    [null, 2025, new Date(2099, 0, 1), false],
    [3, null, new Date(2099, 0, 1), false],
    [0, 2025, new Date(2099, 0, 1), false],
    [3, 0, new Date(2099, 0, 1), false],
  ])('month %s year %s at %s -> expired %s', (month, year, now, expired) => {
    expect(cardExpired(month, year, now)).toBe(expired);
  });

  it.each([
    [{ expMonth: 3, expYear: 2027 }, '03/27'],
    [{ expMonth: 11, expYear: 2030 }, '11/30'],
    [{ expMonth: 3, expYear: 2100 }, '03/00'],
    [{ expMonth: 3 }, null],
    [{ expYear: 2027 }, null],
  ])('expiry text of %o -> %s', (card, text) => {
    expect(expiryText(card)).toBe(text);
  });

  it('counts agents in words', () => {
    expect([0, 1, 2].map(agentsText)).toEqual(['0 agents', '1 agent', '2 agents']);
  });
});
