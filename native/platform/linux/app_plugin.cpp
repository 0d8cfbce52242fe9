/*
 * Answers the page's version query from the application context, which becomes reachable only once
 * on_window_created has stored the shell pointer.
 */
#include "platform/linux/app_plugin.h"

namespace tavlo::platform {

void AppPlugin::register_commands(PluginCommands& commands) {
    commands.add("app", "version", [this](Json, Resolver resolve) {
        if (!m_shell) {
            resolve(fail("the application's version is not known before its window exists"));
            return;
        }
        resolve(Json(m_shell->context().config.version));
    });
}

}  // namespace tavlo::platform
