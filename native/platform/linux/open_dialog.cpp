/*
 * Shows the open-file panel without blocking and answers the page's command later. The arguments
 * are checked first and turned into options and glob patterns; a bad one is answered with an error
 * and no panel appears. Otherwise a heap-allocated OpenPanel carries the resolver from open() to
 * on_response, which turns the user's choice into paths, grants them, answers and frees the state.
 * The resolver moves with the state, so only one of the two functions ever answers.
 */
#include "platform/linux/open_dialog.h"

#include <cctype>

#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

namespace {

// One panel on screen, alive until the user answers.
struct OpenPanel {
    // Holds one reference, dropped in on_response; a native chooser is no widget, so no parent
    // window frees it.
    GtkFileChooserNative* panel = nullptr;
    bool multiple = false;
    Resolver resolve;
    GtkAppHandle* app = nullptr;  // keeps the grant of what the user chose
};

// Paths of the chosen files; a file the desktop offers without a local path (a remote share) cannot
// be read by path, and is reported instead of being dropped silently.
Result<std::vector<std::string>> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    std::string refused;
    GSList* files = gtk_file_chooser_get_files(chooser);
    for (GSList* item = files; item; item = item->next) {
        GFile* file = G_FILE(item->data);
        if (GCharPtr path{g_file_get_path(file)}) {
            paths.emplace_back(path.get());
        } else if (refused.empty()) {
            GCharPtr uri(g_file_get_uri(file));
            refused = uri.get();
        }
    }
    g_slist_free_full(files, g_object_unref);
    // One unusable file fails the whole choice: with a local a.pdf and a remote b.pdf picked, the
    // answer is an error naming b.pdf's URI and the good path is not returned, so nothing is
    // granted either.
    if (!refused.empty())
        return fail("cannot use " + refused + ": it is not a file on this computer");
    return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* open = static_cast<OpenPanel*>(data);
    if (response == GTK_RESPONSE_ACCEPT) {
        auto paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
        if (paths.ok() && open->app)
            open->app->grant_chosen_files(*paths);  // before the page can ask for them
        if (paths.ok())
            open->resolve(open_dialog_answer(*paths, open->multiple));
        else
            open->resolve(fail(paths.error()));
    } else {
        open->resolve(Json());
    }
    // Last use of the state: the resolver has been called on every branch above, and nothing may
    // touch `open` after the delete.
    g_object_unref(open->panel);
    delete open;
}

}  // namespace

std::string extension_pattern(std::string_view extension) {
    // Handled before the loop, which would turn "*" into "*.[*]" and match only names ending in a
    // literal asterisk.
    if (extension == "*")
        return "*";
    std::string pattern = "*.";
    // Unsigned, because std::isalpha is undefined for negative values, which the bytes of a
    // non-ASCII letter can be as plain char. With "mp3" the letters become classes and the digit
    // is copied: "*.[mM][pP]3".
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            // An extension is plain text: glob characters in it stand for themselves.
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

Result<OpenDialogOptions> read_open_dialog_options(const Json& args) {
    OpenDialogOptions options;
    if (!args.is_object())
        return fail("dialog open: the arguments must be an object");
    if (!args.contains("options") || args["options"].is_null())
        return options;
    const Json& given = args["options"];
    if (!given.is_object())
        return fail("dialog open: options must be an object");

    // A missing or null key leaves `out` untouched, so the default in OpenDialogOptions stands; a
    // value such as 1 or "true" is an error, not converted.
    auto flag = [&](const char* key, bool& out) -> Result<void> {
        if (!given.contains(key) || given[key].is_null())
            return {};
        if (!given[key].is_boolean())
            return fail(std::string("dialog open: options.") + key + " must be a boolean");
        out = given[key].get<bool>();
        return {};
    };
    TRY(flag("multiple", options.multiple));
    TRY(flag("directory", options.directory));
    if (given.contains("title") && !given["title"].is_null()) {
        if (!given["title"].is_string())
            return fail("dialog open: options.title must be a string");
        options.title = given["title"].get<std::string>();
    }
    if (given.contains("filters") && !given["filters"].is_null()) {
        if (!given["filters"].is_array())
            return fail("dialog open: options.filters must be a list");
        // One malformed filter fails the whole command instead of being skipped. {name: "Images",
        // extensions: ["png"]} becomes the one pattern "*.[pP][nN][gG]"; an empty extensions list
        // passes and gives a filter without patterns.
        for (const auto& filter : given["filters"]) {
            if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
                !filter.contains("extensions") || !filter["extensions"].is_array())
                return fail("dialog open: each filter needs a name and a list of extensions");
            FileFilter out{filter["name"].get<std::string>(), {}};
            for (const auto& extension : filter["extensions"]) {
                if (!extension.is_string())
                    return fail("dialog open: a filter's extensions must be strings");
                out.patterns.push_back(extension_pattern(extension.get<std::string>()));
            }
            options.filters.push_back(std::move(out));
        }
    }
    return options;
}

// With `multiple` a single choice is still a list, ["/home/a.pdf"], so the shape depends on the
// mode and not on how many files were picked; without it the same choice is the bare string.
Json open_dialog_answer(const std::vector<std::string>& paths, bool multiple) {
    if (paths.empty())
        return Json();
    if (multiple)
        return Json(paths);
    return Json(paths.front());
}

void DialogPlugin::register_commands(PluginCommands& commands) {
    commands.add("dialog", "open", [this](Json args, Resolver resolve) { open(std::move(args), std::move(resolve)); });
}

void DialogPlugin::open(Json args, Resolver resolve) {
    auto options = read_open_dialog_options(args);
    if (!options.ok()) {
        resolve(fail(options.error()));
        return;
    }
    GtkWindow* parent = m_shell && m_shell->main_window() ? m_shell->main_window()->window() : nullptr;
    GtkFileChooserAction action =
        options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // An empty title is passed as null, which leaves the title to GTK.
    auto* open = new OpenPanel{gtk_file_chooser_native_new(options->title.empty() ? nullptr : options->title.c_str(),
                                                           parent, action, nullptr, nullptr),
                               options->multiple, std::move(resolve), m_shell ? &m_shell->app_handle() : nullptr};
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->panel);
    gtk_file_chooser_set_select_multiple(chooser, options->multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const auto& filter : options->filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& pattern : filter.patterns)
            gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->panel), TRUE);
    // Connected before the panel is shown; open() then returns at once and the state belongs to
    // the handler.
    g_signal_connect(open->panel, "response", G_CALLBACK(on_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->panel));
}

}  // namespace tavlo::platform
