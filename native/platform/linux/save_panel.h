#pragma once
// The native save panel (GtkFileChooserNative, so the desktop portal's panel is used where there is
// one). Runs on the main thread; overwriting an existing file asks for confirmation.

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace tavlo::platform {

// Blocks in the panel's own loop and returns the chosen location (a path, or a URI when the chosen
// file has no local path), or nothing when the user cancelled. Main thread only.
std::optional<std::string> run_save_panel(GtkWindow* parent, const std::string& suggested_name);

}  // namespace tavlo::platform
