// jsdom has no AnimationEvent, and React then listens for the prefixed "webkitAnimationEnd" that no
// test fires; with it React listens for "animationend", as in the engines the page runs in.
window.AnimationEvent ??= class AnimationEvent extends Event {} as unknown as typeof window.AnimationEvent;

export {};
