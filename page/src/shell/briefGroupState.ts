// Whether the rail's daily-brief group is open; open unless the stored text is exactly "false".
export const BRIEF_GROUP_OPEN_KEY = 'tavlo.rail.dailyBrief.open';

export function readBriefGroupOpen(): boolean {
  try {
    return window.localStorage.getItem(BRIEF_GROUP_OPEN_KEY) !== 'false';
  } catch {
    return true;
  }
}

export function saveBriefGroupOpen(open: boolean): void {
  try {
    window.localStorage.setItem(BRIEF_GROUP_OPEN_KEY, open ? 'true' : 'false');
  } catch {
    // not remembered; the group still follows the click
  }
}
