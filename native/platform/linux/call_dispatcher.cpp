/*
 * Takes a decoded page call through the access check to its handler and sees that it is answered.
 * dispatch wraps the resolver first, so a refusal, an unknown name and a dropped resolver all end
 * in one answer through the same path.
 */
#include "platform/linux/call_dispatcher.h"

#include <atomic>
#include <memory>

namespace tavlo::platform {

std::string command_not_found_text(std::string_view command) {
    return "command " + std::string(command) + " not found";
}

Resolver answer_exactly_once(Resolver resolve, std::string fallback) {
    struct Pending {
        Resolver resolve;
        std::string fallback;
        std::atomic<bool> answered{false};
        // Runs when the last copy of the wrapper is gone, since all copies share this object.
        ~Pending() {
            if (!answered.load())
                resolve(fail(std::move(fallback)));
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->resolve = std::move(resolve);
    pending->fallback = std::move(fallback);
    return [pending](Result<Json> outcome) {
        // exchange returns the earlier value, so of two answers, even from different threads, just
        // the first gets through.
        if (!pending->answered.exchange(true))
            pending->resolve(std::move(outcome));
    };
}

CallDispatcher::CallDispatcher(const AccessAuthority& access, const PluginCommands& plugins,
                               CommandRouter router, CommandContext& context, std::string window_label)
    : m_access(access),
      m_plugins(plugins),
      m_router(std::move(router)),
      m_context(context),
      m_window_label(std::move(window_label)) {}

void CallDispatcher::dispatch(PageCall call, Resolver resolve) {
    resolve = answer_exactly_once(std::move(resolve), "command " + call.command + " ended without an answer");

    CallSite site{m_window_label, "", call.origin, call.page_url};
    if (auto allowed = m_access.check(call.command, site); !allowed) {
        resolve(fail(allowed.error()));
        return;
    }

    if (AccessAuthority::is_plugin_command(call.command)) {
        const PluginCommandHandler* handler = m_plugins.find(call.command);
        if (!handler) {
            // An unregistered plugin name is rejected here and never reaches the router.
            resolve(fail(command_not_found_text(call.command)));
            return;
        }
        (*handler)(std::move(call.args), resolve);
        return;
    }

    // Copied because the call's own name is moved away before the router reports whether it knew
    // it.
    std::string name = call.command;
    if (!m_router(CommandCall{std::move(call.command), std::move(call.args), resolve}, m_context))
        resolve(fail(command_not_found_text(name)));
}

}  // namespace tavlo::platform
