/*
 * Builds the JavaScript that carries calls between the page and native code, and injects it. A
 * call from the page gets a numeric id and travels as a JSON string in a DOM event to the relay,
 * which posts it to the native handler; the reply comes back in a second event and settles the
 * promise stored under that id. Both scripts spell out the two event names, so a change in one has
 * to be made in the other.
 */
#include "platform/linux/bridge_scripts.h"

#include <string>

#include "common/json.h"

namespace tavlo::platform {

void add_top_frame_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
    // A string_view need not end in a zero byte, which the C functions below rely on.
    std::string text(source);
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The manager holds its own reference, so the local one can go.
    webkit_user_script_unref(script);
}


// Requests carry a JSON text {id, cmd, args}; the relay answers with {id, reply} where reply is the
// native envelope {ok, value} or {ok: false, error}. Only strings cross between the worlds, since
// objects do not pass the world boundary intact.
std::string page_bridge_script(std::string_view favicon_origin) {
    // Promises wait in `pending` until a reply with their id arrives; the entry is removed before
    // settling, so a second reply with the same id is ignored. Native events come in through
    // deliver, which walks a copy of the handlers so that one may unsubscribe during the loop, and
    // rethrows a handler's exception from a timer so that the remaining handlers still run.
    std::string script = R"JS((() => {
  'use strict';
  if (window.__TAVLO_BRIDGE__) return;
  const REQUEST = '__tavlo_ipc_request';
  const REPLY = '__tavlo_ipc_reply';
  const pending = new Map();
  let nextCallId = 1;
  const listeners = new Map();
  let nextListenerId = 1;

  window.addEventListener(REPLY, (event) => {
    if (typeof event.detail !== 'string') return;
    let message;
    try { message = JSON.parse(event.detail); } catch (e) { return; }
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    const reply = message.reply || {};
    if (reply.ok === true) call.resolve(reply.value === undefined ? null : reply.value);
    else call.reject(typeof reply.error === 'string' ? reply.error : 'invalid reply from the native side');
  });

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      if (typeof cmd !== 'string') { reject('command name must be a string'); return; }
      const id = nextCallId++;
      let text;
      try {
        text = JSON.stringify({ id, cmd, args: args === undefined || args === null ? {} : args });
      } catch (e) {
        reject('arguments of ' + cmd + ' are not JSON: ' + String(e && e.message || e));
        return;
      }
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent(REQUEST, { detail: text }));
    });
  }

  function listen(event, handler) {
    if (typeof event !== 'string' || typeof handler !== 'function')
      throw new TypeError('listen(event: string, handler: function)');
    let byId = listeners.get(event);
    if (!byId) { byId = new Map(); listeners.set(event, byId); }
    const id = nextListenerId++;
    byId.set(id, handler);
    return () => {
      const current = listeners.get(event);
      if (!current) return;
      current.delete(id);
      if (current.size === 0) listeners.delete(event);
    };
  }

  // Native events arrive in batches, oldest first, as one JSON text [[name, payload], ...].
  function deliver(batchText) {
    const batch = JSON.parse(batchText);
    for (const [name, payload] of batch) {
      const byId = listeners.get(name);
      if (!byId) continue;
      for (const handler of Array.from(byId.values())) {
        try { handler(payload); } catch (e) { setTimeout(() => { throw e; }); }
      }
    }
  }

  Object.defineProperty(window, '__tavloDeliverEvents', { value: deliver });
  Object.defineProperty(window, '__TAVLO_BRIDGE__', {
    value: Object.freeze({ invoke, listen, faviconOrigin: __TAVLO_FAVICON_ORIGIN__ }),
    enumerable: true,
  });
})();
)JS";
    // The origin goes in as a JSON string literal, so no setting can break out of it.
    const std::string placeholder = "__TAVLO_FAVICON_ORIGIN__";
    // Only the first occurrence is replaced, so the name must not appear earlier in the script.
    // The JSON form brings its own quotes: an origin x is inserted as "x".
    script.replace(script.find(placeholder), placeholder.size(), to_compact_json(Json(std::string(favicon_origin))));
    return script;
}

// The id is pasted into the reply as bare text, which is why it must be a safe integer first; the
// native reply is already JSON and goes in unquoted. For id 7 and a null result the detail reads
// {"id":7,"reply":{"ok":true,"value":null}}.
std::string_view relay_script() {
    return R"JS((() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavloIpc;
  if (!handler) return;
  const answer = (id, replyText) => {
    window.dispatchEvent(new CustomEvent('__tavlo_ipc_reply', { detail: '{"id":' + id + ',"reply":' + replyText + '}' }));
  };
  window.addEventListener('__tavlo_ipc_request', (event) => {
    if (typeof event.detail !== 'string') return;
    let id;
    try { id = JSON.parse(event.detail).id; } catch (e) { return; }
    if (!Number.isSafeInteger(id)) return;
    handler.postMessage(event.detail).then(
      (replyText) => answer(id, typeof replyText === 'string' ? replyText : '{"ok":false,"error":"invalid reply"}'),
      (error) => answer(id, JSON.stringify({ ok: false, error: String(error && error.message || error) })));
  });
})();
)JS";
}

}  // namespace tavlo::platform
