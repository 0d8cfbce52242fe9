// The web view's Notification interface as the tests need it: a permission state, the answer the
// user gives when asked, and the notifications created.
import { vi } from 'vitest';

export interface NotificationStub {
  shown: Array<{ title: string; body?: string }>;
  requests: number;
  setPermission(state: NotificationPermission): void;
  answerRequest(state: NotificationPermission): void;
}

export function installNotificationStub(permission: NotificationPermission = 'granted'): NotificationStub {
  let state = permission;
  let answer: NotificationPermission = 'denied';
  const stub: NotificationStub = {
    shown: [],
    requests: 0,
    setPermission: (next) => {
      state = next;
    },
    answerRequest: (next) => {
      answer = next;
    },
  };
  class FakeNotification {
    static get permission() {
      return state;
    }
    static async requestPermission() {
      stub.requests += 1;
      if (state === 'default') state = answer;
      return state;
    }
    constructor(title: string, options?: NotificationOptions) {
      stub.shown.push({ title, body: options?.body });
    }
  }
  vi.stubGlobal('Notification', FakeNotification);
  return stub;
}
