#pragma once
// The road of one page call after the bridge has decoded it: the access authority first, then the
// plugin command or the command router. Every call gets exactly one answer, even when a handler
// drops its resolver without using it.

#include <functional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "manifest/access.h"
#include "platform/linux/plugin_commands.h"
#include "contract/command_context.h"
#include "shell/router.h"

namespace tavlo::platform {

// route_command, or a test's own table in front of it.
using CommandRouter = std::function<bool(CommandCall, CommandContext&)>;

struct PageCall {
    std::string command;
    Json args;
    CallOrigin origin = CallOrigin::Remote;
    std::string page_url;
};

// The rejection for a name that no command or plugin handles.
std::string command_not_found_text(std::string_view command);

// Wraps a resolver so it answers at most once, and answers `fallback` if every copy of it is
// destroyed unanswered.
Resolver answer_exactly_once(Resolver resolve, std::string fallback);

class CallDispatcher {
public:
    CallDispatcher(const AccessAuthority& access, const PluginCommands& plugins, CommandRouter router,
                   CommandContext& context, std::string window_label);

    // Runs on the main thread (where the bridge receives calls).
    void dispatch(PageCall call, Resolver resolve);

private:
    const AccessAuthority& m_access;
    const PluginCommands& m_plugins;
    CommandRouter m_router;
    CommandContext& m_context;
    std::string m_window_label;
};

}  // namespace tavlo::platform
