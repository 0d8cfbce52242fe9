import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

/** Joins class lists; of two utilities that set the same thing the later one stays. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

/** A suggested download name: characters file systems refuse become one blank each run. */
export function safeFileName(title: string, extension: string): string {
  const cleaned = title.replace(/[\\/:*?"<>|]+/g, ' ').trim();
  return `${cleaned || 'Document'}.${extension}`;
}
