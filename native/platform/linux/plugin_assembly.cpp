/*
 * Hands each plugin to the builder through one chain of calls, so the order written here is the
 * order of registration. Ownership passes along as unique pointers; the notification asker is
 * moved into the last plugin, which lets a caller swap the question put to the user.
 */
#include "platform/linux/plugin_assembly.h"

#include <memory>

#include "platform/linux/app_plugin.h"
#include "platform/linux/deep_link_plugin.h"
#include "platform/linux/open_dialog.h"
#include "platform/linux/opener_plugin.h"
#include "platform/linux/process_restart.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/window_plugin.h"

namespace tavlo::platform {

void register_plugins(ShellBuilder& builder, PermissionAsker notification_asker) {
    builder.plugin(std::make_unique<WindowPlugin>())
        .plugin(std::make_unique<SingleInstancePlugin>())
        .plugin(std::make_unique<OpenerPlugin>())
        .plugin(std::make_unique<DialogPlugin>())
        .plugin(std::make_unique<DeepLinkPlugin>())
        .plugin(std::make_unique<ProcessPlugin>())
        .plugin(std::make_unique<AppPlugin>())
        .plugin(std::make_unique<NotificationPlugin>(std::move(notification_asker)));
}

}  // namespace tavlo::platform
