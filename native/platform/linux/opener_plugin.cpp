#include "platform/linux/opener_plugin.h"

#include <array>

#include "common/url.h"
#include "platform/linux/bridge_scripts.h"
#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

namespace {

constexpr std::array kOpenedSchemes{"http", "https", "mailto", "tel"};

}  // namespace

// Listens on the window in the bubbling phase, so the page's own handlers have run and a click they
// cancelled is left alone. composedPath() finds a link inside shadow trees too.
std::string_view link_interception_script() {
    return R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tavloOpenLink;
  if (!handler) return;
  const OPENED = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [event.target];
    const link = path.find((node) => node && typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A');
    if (!link || typeof link.href !== 'string' || link.href === '') return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href); } catch (e) { return; }
    if (!OPENED.includes(url.protocol)) return;
    event.preventDefault();
    handler.postMessage(url.href);
  });
})();
)JS";
}

std::optional<std::string> intercepted_link_to_open(std::string_view url_text) {
    auto url = parse_url(url_text);
    if (!url.ok())
        return std::nullopt;
    for (const char* scheme : kOpenedSchemes)
        if (url->scheme == scheme)
            return url->serialize();
    return std::nullopt;
}

void OpenerPlugin::on_window_created(Shell& shell) {
    m_shell = &shell;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(shell.main_window()->view());
    add_top_frame_script(content, link_interception_script(), kBridgeWorld);
    std::string signal = std::string("script-message-received::") + kOpenLinkHandler;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kOpenLinkHandler, kBridgeWorld);
}

void OpenerPlugin::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<OpenerPlugin*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(message))
        return;
    GCharPtr text(jsc_value_to_string(message));
    // Whatever reaches this handler is checked again: only the four schemes ever leave the app.
    if (auto url = intercepted_link_to_open(text.get()))
        (void)self->m_shell->app_handle().open_url(*url);  // a browser that fails to start changes nothing here
}

}  // namespace tavlo::platform
