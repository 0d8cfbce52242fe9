// The chunks of the signed-in frame, asked for together the moment the page knows a user is signed
// in: the frame and the first route's view load side by side (and with the frame's first calls),
// not one after the other.
export const loadFrame = () => import('./Frame');

let asked = false;

export function loadSignedInFrame(): void {
  if (asked) return;
  asked = true;
  void loadFrame().catch(() => (asked = false));
  void import('../home/HomeView').catch(() => undefined);
}
