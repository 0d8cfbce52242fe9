/*
 * Carries calls from the page to the dispatcher and their answers back. The constructor installs
 * two scripts and a message handler; each message reaches handle, which checks it, adds the origin
 * of the page now shown and dispatches it. The answer returns through a resolver that may run on
 * another thread, so the WebKit reply is kept alive until the main thread has sent it. Malformed
 * messages are answered through the same resolver without reaching the dispatcher.
 */
#include "platform/linux/ipc_bridge.h"

#include <memory>

#include "manifest/build_settings.h"
#include "platform/linux/bridge_scripts.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/main_thread.h"

namespace tavlo::platform {

namespace {

// Failures travel as ordinary reply values too: a result of 7 gives ok true and value 7, an error
// gives ok false and its text under error.
std::string reply_envelope(const Result<Json>& outcome) {
    Json envelope = Json::object();
    envelope["ok"] = outcome.ok();
    if (outcome.ok())
        envelope["value"] = outcome.value();
    else
        envelope["error"] = outcome.error();
    return to_compact_json(envelope);
}

// Keeps the WebKit reply (and the script context its value is made in) until the answer is ready.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    // A copy would release both references a second time; sharing goes through shared_ptr instead.
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

}  // namespace

bool url_has_origin(std::string_view url, std::string_view origin) {
    return url.size() > origin.size() && url.substr(0, origin.size()) == origin && url[origin.size()] == '/';
}

IpcBridge::IpcBridge(WebKitUserContentManager* content, WebKitWebView* view, CallDispatcher& dispatcher,
                     std::string page_origin)
    : m_content(content), m_view(view), m_dispatcher(dispatcher), m_page_origin(std::move(page_origin)) {
    add_top_frame_script(m_content, page_bridge_script(build::kFaviconOrigin), nullptr);
    add_top_frame_script(m_content, relay_script(), kBridgeWorld);
    std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
    // Connected before the handler is registered, so no message can arrive without a receiver.
    m_handler_id = g_signal_connect(m_content, signal.c_str(), G_CALLBACK(on_message), this);
    // Registered in the bridge world only, so scripts in the page's own world cannot post to this
    // handler directly.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, kBridgeHandler,
                                                                           kBridgeWorld);
}

IpcBridge::~IpcBridge() {
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_content, kBridgeHandler, kBridgeWorld);
    // The signal holds a bare pointer to this object and must not outlive it.
    g_signal_handler_disconnect(m_content, m_handler_id);
}

gboolean IpcBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
    static_cast<IpcBridge*>(self)->handle(message, reply);
    return TRUE;  // we answer, possibly later
}

CallOrigin IpcBridge::origin_of_current_page(std::string& page_url) const {
    const gchar* uri = webkit_web_view_get_uri(m_view);
    page_url = uri ? uri : "";
    // A view without a URI leaves page_url empty, which matches no origin and so counts as Remote.
    return url_has_origin(page_url, m_page_origin) ? CallOrigin::Local : CallOrigin::Remote;
}

void IpcBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    // Called exactly once (the dispatcher guarantees it), from any thread; WebKit is touched only on
    // the main thread.
    Resolver resolve = [pending](Result<Json> outcome) {
        // The envelope is serialised on the resolving thread. The lambda shares ownership of the
        // reply, as it may run after handle has returned.
        auto send = [pending, text = reply_envelope(outcome)] {
            GObjectPtr<JSCValue> value(jsc_value_new_string(pending->context, text.c_str()));
            webkit_script_message_reply_return_value(pending->reply, value.get());
        };
        if (on_main_thread())
            send();
        else
            post_to_main(std::move(send));
    };

    if (!jsc_value_is_string(message)) {
        resolve(fail("invalid IPC message: expected a JSON text"));
        return;
    }
    GCharPtr text(jsc_value_to_string(message));
    auto decoded = parse_json(text.get());
    // The order matters: cmd is looked up only once the text has parsed to an object that contains
    // it.
    if (!decoded || !decoded->is_object() || !decoded->contains("cmd") || !(*decoded)["cmd"].is_string()) {
        resolve(fail("invalid IPC message: expected {cmd, args}"));
        return;
    }
    PageCall call;
    call.command = (*decoded)["cmd"].get<std::string>();
    // A call without args gets an empty object.
    call.args = decoded->contains("args") ? std::move((*decoded)["args"]) : Json::object();
    // The origin comes from the view, not from the message, so the sender cannot choose it.
    call.origin = origin_of_current_page(call.page_url);
    m_dispatcher.dispatch(std::move(call), std::move(resolve));
}

}  // namespace tavlo::platform
