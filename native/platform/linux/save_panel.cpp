/*
 * Asks where to save and blocks until answered, returning nothing when the user backs out.
 */
#include "platform/linux/save_panel.h"

#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

std::optional<std::string> run_save_panel(GtkWindow* parent, const std::string& suggested_name) {
    GObjectPtr<GtkFileChooserNative> panel(
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(panel.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Only a name: the panel starts in the desktop's usual folder, not one we pick.
    gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());

    // Runs a nested main loop, so other events are still handled while this waits.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(panel.get())) != GTK_RESPONSE_ACCEPT)
        return std::nullopt;
    // A place without a local path is returned as its URI, so the caller must expect either form.
    if (GCharPtr path{gtk_file_chooser_get_filename(chooser)})
        return std::string(path.get());
    if (GCharPtr uri{gtk_file_chooser_get_uri(chooser)})
        return std::string(uri.get());
    return std::nullopt;
}

}  // namespace tavlo::platform
