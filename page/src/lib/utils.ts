import { clsx, type ClassValue } from 'clsx';
import { mergeClasses } from './classMerges';

/** Joins class lists; of two utilities that set the same thing the later one stays. */
export function cn(...inputs: ClassValue[]): string {
  return mergeClasses(clsx(inputs));
}

/** A suggested download name: characters file systems refuse become one blank each run. */
export function safeFileName(title: string, extension: string): string {
  const cleaned = title.replace(/[\\/:*?"<>|]+/g, ' ').trim();
  return `${cleaned || 'Document'}.${extension}`;
}

/** A plain object of service JSON: not null and not a list. */
export const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

/** Service text worth showing: the value when it is a non-empty string, else null (JSON may hold anything). */
export function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/**
 * The record's own entry for a key taken from service text, else undefined: a plain lookup would
 * answer inherited members such as "constructor" or "toString" for those keys.
 */
export function ownValue<T>(record: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.hasOwn(record, key) ? record[key] : undefined;
}
