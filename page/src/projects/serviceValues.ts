// Readers for service JSON whose shape is not guaranteed: a wrong type reads as absent, never throws.

export const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export const textOrNull = (value: unknown): string | null => (typeof value === 'string' ? value : null);

export const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** The texts of a list, others dropped. */
export const texts = (value: unknown): string[] => list<unknown>(value).filter((v): v is string => typeof v === 'string');

