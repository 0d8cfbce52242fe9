#pragma once
// The native end of window.__TAVLO_BRIDGE__: installs the bridge scripts, receives each call in the
// isolated world's message handler, tells the application's own page from anything else by the web
// view's current address, and hands the call to the dispatcher. Replies go back on the main thread.

#include <webkit2/webkit2.h>

#include "platform/linux/call_dispatcher.h"

namespace tavlo::platform {

class IpcBridge {
public:
    // `page_origin` is the application's own origin ("tavlo-app://localhost").
    IpcBridge(WebKitUserContentManager* content, WebKitWebView* view, CallDispatcher& dispatcher,
              std::string page_origin);
    ~IpcBridge();
    IpcBridge(const IpcBridge&) = delete;
    IpcBridge& operator=(const IpcBridge&) = delete;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);
    CallOrigin origin_of_current_page(std::string& page_url) const;

    WebKitUserContentManager* m_content;
    WebKitWebView* m_view;
    CallDispatcher& m_dispatcher;
    std::string m_page_origin;
    gulong m_handler_id = 0;
};

// True when `url` is a document of `origin` (the origin itself followed by "/" and a path).
bool url_has_origin(std::string_view url, std::string_view origin);

}  // namespace tavlo::platform
