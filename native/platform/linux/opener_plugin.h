#pragma once
// The opener plugin with link interception on. A script in the page's top frame catches a primary-
// button click (not already handled by the page, without Meta or Alt) on a link whose target is
// "_blank", or on any link while Ctrl or Shift is held; when the link's scheme is http, https, mailto
// or tel, it cancels the click and hands the URL to the desktop's default handler. Other clicks are
// the page's. The page itself gets no opener command: the script talks to its own message handler in
// the bridge's isolated world, which frames and the page's own scripts cannot reach.

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/shell.h"

namespace tavlo::platform {

// The message handler's name in the bridge's isolated world.
inline constexpr const char* kOpenLinkHandler = "tavloOpenLink";

// The script injected into the top frame, in the bridge's isolated world.
std::string_view link_interception_script();

// The native side's own check of what the script sends: the URL to open (normalised), or nothing
// when the text is no absolute http, https, mailto or tel URL.
std::optional<std::string> intercepted_link_to_open(std::string_view url_text);

class OpenerPlugin final : public ShellPlugin {
public:
    std::string_view name() const override { return "opener"; }
    void on_window_created(Shell& shell) override;

private:
    static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

    Shell* m_shell = nullptr;
};

}  // namespace tavlo::platform
