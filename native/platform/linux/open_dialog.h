#pragma once
// The dialog plugin's page command "open": the desktop's open-file panel (GtkFileChooserNative, so the
// portal's panel where there is one), with the page's options: several files, a folder instead of
// files, a title and file filters. Answers the chosen absolute path(s), or null when cancelled.
// The chosen paths are granted to the page for this run (GtkAppHandle::grant_chosen_files): they are
// the only local files an upload reads. (The blocking save panel that the save commands use is
// save_panel.h.)

#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/linux/shell.h"

namespace tavlo::platform {

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;  // glob patterns for the panel
};

struct OpenDialogOptions {
    bool multiple = false;
    bool directory = false;
    std::string title;
    std::vector<FileFilter> filters;
};

// Reads the command's arguments ({options: {multiple, directory, title, filters: [{name,
// extensions}]}}); a missing or null key means its default. Extensions are matched whatever their
// case: "pdf" also finds "REPORT.PDF" and "notes.Pdf", as the desktop's own panels do elsewhere.
Result<OpenDialogOptions> read_open_dialog_options(const Json& args);

// The glob for one extension ("pdf" -> "*.[pP][dD][fF]"); "*" stands for every file.
std::string extension_pattern(std::string_view extension);

// The answer for the chosen paths: null when none was chosen, the list when several may be chosen,
// otherwise the one path.
Json open_dialog_answer(const std::vector<std::string>& paths, bool multiple);

class DialogPlugin final : public ShellPlugin {
public:
    std::string_view name() const override { return "dialog"; }
    void register_commands(PluginCommands& commands) override;
    void on_window_created(Shell& shell) override { m_shell = &shell; }

private:
    void open(Json args, Resolver resolve);

    Shell* m_shell = nullptr;
};

}  // namespace tavlo::platform
