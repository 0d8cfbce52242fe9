import type { UserProfile } from '../lib/types';

/** The initials avatar: first letters of the first and last word of the name (or the e-mail's local part). */
export function userInitials(profile: UserProfile | null | undefined): string {
  const source = profile?.name || profile?.email || '';
  const local = source.split('@')[0];
  const pieces = local.split(/[\s._-]+/).filter(Boolean);
  if (pieces.length === 0) return '?';
  const first = Array.from(pieces[0])[0];
  const last = pieces.length > 1 ? Array.from(pieces[pieces.length - 1])[0] : '';
  return (first + last).toUpperCase();
}
