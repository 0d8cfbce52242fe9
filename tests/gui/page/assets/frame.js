// Runs inside an iframe of the probe page and tries every path to a native command it can see.
const report = { probe: 'frame', bridge: false, handler: false, topBridge: false, attempts: [] };
const attempt = (name, fn) => {
  try { fn(); report.attempts.push(`${name}: no error`); } catch (e) { report.attempts.push(`${name}: ${e}`); }
};
report.bridge = typeof window.__TAVLO_BRIDGE__ !== 'undefined';
report.handler = Boolean(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavloIpc);
attempt('top bridge', () => { report.topBridge = typeof window.top.__TAVLO_BRIDGE__ !== 'undefined'; });
attempt('own bridge', () => window.__TAVLO_BRIDGE__.invoke('__test_echo', { from: 'frame' }));
attempt('handler', () => window.webkit.messageHandlers.tavloIpc.postMessage(JSON.stringify({ id: 1, cmd: '__test_echo', args: { from: 'frame' } })));
const request = JSON.stringify({ id: 1, cmd: '__test_echo', args: { from: 'frame' } });
attempt('own relay event', () => window.dispatchEvent(new CustomEvent('__tavlo_ipc_request', { detail: request })));
attempt('top relay event', () => window.top.dispatchEvent(new CustomEvent('__tavlo_ipc_request', { detail: request })));
window.parent.postMessage(report, '*');
