#pragma once
// The shell's plugins in their fixed order, shared by the application and the GUI tests so both run
// the same assembly.

#include "platform/linux/notifications.h"
#include "platform/linux/shell.h"

namespace tavlo::platform {

// Registers the window plugin (the title strip's drag and maximise), then single instance, opener
// (link interception on), dialog, deep link, process and notification, in this order. Tests pass their own permission asker instead of the native dialog.
void register_plugins(ShellBuilder& builder, PermissionAsker notification_asker = ask_with_dialog);

}  // namespace tavlo::platform
