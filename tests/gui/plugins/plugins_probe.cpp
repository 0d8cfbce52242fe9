// The real shell with its real plugins (single instance, opener with link interception, dialog, deep
// link, process, notification) around a blank test page, driven line by line by
// plugins_test.py. Only two things are fakes: the desktop's URL handler (it prints what it was given)
// and the notification permission question (answered as the driver says, printing that it was asked;
// "ask-real" shows the real one, for its pixels).
//
// Lines it prints (stdout):   ready <pid> | active <0|1> | opened <url> | asked | answered <decision>
//                             | deep-link <json>
//                             | pending <state or none> | result <json> | error <text> | decoy
// Lines it reads (stdin):     js <function body as a JSON string> | answer granted|denied | steal-focus
//                             | dialog-check <name> | dialog-choose <json paths> | window-frame
//                             | ask-real | draw-question <png path> | answer-question granted|denied | quit

#include <gdk/gdkwayland.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "auth/deep_link.h"
#include "manifest/app_context.h"
#include "platform/linux/deep_link_plugin.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/notifications.h"
#include "platform/linux/plugin_assembly.h"
#include "platform/linux/shell.h"
#include "shell/router.h"
#include "shell/startup.h"
#include "../../support/leak_check.h"

namespace tavlo::testing {
AssetTableData plugins_page_assets();
}

namespace {

using namespace tavlo;
using namespace tavlo::platform;

struct Probe {
    Shell* shell = nullptr;
    NotificationPermission next_answer = NotificationPermission::Denied;
    bool ready = false;
};

Probe& probe() {
    static Probe p;
    return p;
}

void say(const std::string& line) {
    std::cout << line << std::endl;
}

void on_js_done(GObject* view, GAsyncResult* result, gpointer) {
    GError* raw_error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error);
    if (!value) {
        GErrorPtr error(raw_error);
        say(std::string("error ") + (error ? error->message : "unknown"));
        return;
    }
    GCharPtr json(jsc_value_is_undefined(value) ? g_strdup("null") : jsc_value_to_json(value, 0));
    say(std::string("result ") + (json ? json.get() : "null"));
    g_object_unref(value);
}

// The last shown top-level window of `type`, or null.
GtkWidget* shown_toplevel(GType type) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = windows; item; item = item->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            found = GTK_WIDGET(item->data);
    g_list_free(windows);
    return found;
}

GtkFileChooser* open_file_chooser() {
    GtkWidget* chooser = shown_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
    return chooser ? GTK_FILE_CHOOSER(chooser) : nullptr;
}

// Reports the open panel's filters, whether `name` passes each, and whether several files may be
// chosen; then cancels the panel.
void dialog_check(const std::string& name) {
    GtkFileChooser* chooser = open_file_chooser();
    if (!chooser) {
        say("error no open panel");
        return;
    }
    Json filters = Json::array();
    GSList* list = gtk_file_chooser_list_filters(chooser);
    for (GSList* item = list; item; item = item->next) {
        GtkFileFilter* filter = GTK_FILE_FILTER(item->data);
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name.c_str();
        filters.push_back({{"name", gtk_file_filter_get_name(filter)}, {"passes", bool(gtk_file_filter_filter(filter, &info))}});
    }
    g_slist_free(list);
    say("result " + to_compact_json(Json{{"filters", filters}, {"multiple", bool(gtk_file_chooser_get_select_multiple(chooser))}}));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
}

// Chooses `paths` (a JSON list of files in one folder; one is enough for the tests, as the fallback
// panel takes one selection call at a time) in the open panel and confirms it. The panel
// lists its folder asynchronously, so the choice is retried on a short timer until it holds (the
// driver bounds how long it waits for the answer).
struct PanelChoice {
    GtkFileChooser* chooser;
    std::vector<std::string> paths;
};

gboolean try_panel_choice(gpointer data) {
    auto* choice = static_cast<PanelChoice*>(data);
    for (const auto& path : choice->paths)
        gtk_file_chooser_select_filename(choice->chooser, path.c_str());
    GSList* chosen = gtk_file_chooser_get_files(choice->chooser);
    bool complete = g_slist_length(chosen) == choice->paths.size();
    g_slist_free_full(chosen, g_object_unref);
    if (!complete)
        return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(choice->chooser), GTK_RESPONSE_ACCEPT);
    delete choice;
    return G_SOURCE_REMOVE;
}

void dialog_choose(const std::string& json) {
    GtkFileChooser* chooser = open_file_chooser();
    auto paths = parse_json(json);
    if (!chooser || !paths.ok() || !paths->is_array() || paths->empty()) {
        say("error no open panel or no paths");
        return;
    }
    auto* choice = new PanelChoice{chooser, paths->get<std::vector<std::string>>()};
    GCharPtr folder(g_path_get_dirname(choice->paths.front().c_str()));
    gtk_file_chooser_set_current_folder(chooser, folder.get());
    g_timeout_add(50, try_panel_choice, choice);
    say("result true");
}

GtkWidget* shown_question() { return shown_toplevel(GTK_TYPE_MESSAGE_DIALOG); }

// Shows the real permission question (not the fake asker); "answered <decision>" follows its answer.
void ask_real_question() {
    ask_with_dialog(*probe().shell, [](NotificationPermission decision) {
        say(std::string("answered ") + (decision == NotificationPermission::Granted ? "granted"
                                        : decision == NotificationPermission::Denied ? "denied"
                                                                                      : "none"));
    });
    say("result true");
}

// Writes the question as GTK draws it off-screen to `path` (PNG) and reports its content's place in
// that drawing (inside the frame and any shadow) and where the drawing sits on the screen (x and y are
// null where the display server keeps positions to itself).
void draw_question(const std::string& path) {
    GtkWidget* dialog = shown_question();
    if (!dialog) {
        say("result null");
        return;
    }
    GtkAllocation area;
    gtk_widget_get_allocation(dialog, &area);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(dialog, cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    GtkAllocation content;
    gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(dialog)), &content);
    Json where{{"width", area.width},
               {"height", area.height},
               {"x", nullptr},
               {"y", nullptr},
               {"content", {content.x - area.x, content.y - area.y, content.width, content.height}}};
    GdkWindow* window = gtk_widget_get_window(dialog);
    if (window && !GDK_IS_WAYLAND_WINDOW(window)) {
        gint x = 0, y = 0;
        gdk_window_get_origin(window, &x, &y);
        where["x"] = x + area.x;
        where["y"] = y + area.y;
    }
    say("result " + to_compact_json(where));
}

// Where the main window sits on the screen (x and y null where the display server keeps them to
// itself), where its content sits inside it, and whether GTK draws a solid frame (no compositor)
// rather than a shadow.
void describe_window_frame() {
    GtkWindow* window = probe().shell->main_window()->window();
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GtkAllocation whole, content;
    gtk_widget_get_allocation(GTK_WIDGET(window), &whole);
    gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(window)), &content);
    Json where{{"width", whole.width},
               {"height", whole.height},
               {"x", nullptr},
               {"y", nullptr},
               {"content", {content.x - whole.x, content.y - whole.y, content.width, content.height}},
               {"solid", static_cast<bool>(gtk_style_context_has_class(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                                                       "solid-csd"))}};
    if (surface && !GDK_IS_WAYLAND_WINDOW(surface)) {
        gint x = 0, y = 0;
        gdk_window_get_origin(surface, &x, &y);
        where["x"] = x;
        where["y"] = y;
    }
    say("result " + to_compact_json(where));
}

void steal_focus() {
    GtkWidget* decoy = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(decoy), 200, 100);
    gtk_widget_show_all(decoy);
    gtk_window_present(GTK_WINDOW(decoy));
    say("decoy");
}

void handle_line(const std::string& line) {
    auto space = line.find(' ');
    std::string command = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    WebKitWebView* view = probe().shell->main_window() ? probe().shell->main_window()->view() : nullptr;
    if (command == "js" && view) {
        auto body = parse_json(rest);
        if (!body.ok() || !body->is_string()) {
            say("error js takes a JSON string");
            return;
        }
        const std::string& text = body->get_ref<const std::string&>();
        webkit_web_view_call_async_javascript_function(view, text.c_str(), static_cast<gssize>(text.size()), nullptr,
                                                       nullptr, nullptr, nullptr, on_js_done, nullptr);
    } else if (command == "answer") {
        probe().next_answer = rest == "granted" ? NotificationPermission::Granted : NotificationPermission::Denied;
        say("result true");
    } else if (command == "window-frame") {
        describe_window_frame();
    } else if (command == "ask-real") {
        ask_real_question();
    } else if (command == "draw-question") {
        draw_question(rest);
    } else if (command == "answer-question") {
        GtkWidget* dialog = shown_question();
        if (dialog)
            gtk_dialog_response(GTK_DIALOG(dialog), rest == "granted" ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT);
        say(std::string("result ") + (dialog ? "true" : "false"));
    } else if (command == "steal-focus") {
        steal_focus();
    } else if (command == "dialog-choose") {
        dialog_choose(rest);
    } else if (command == "dialog-check") {
        dialog_check(rest);
    } else if (command == "quit") {
        g_application_quit(G_APPLICATION(probe().shell->application()));
    } else {
        say("error unknown command " + command);
    }
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer) {
    if (condition & (G_IO_HUP | G_IO_ERR)) {
        g_application_quit(G_APPLICATION(probe().shell->application()));
        return G_SOURCE_REMOVE;
    }
    gchar* raw = nullptr;
    gsize terminator = 0;
    if (g_io_channel_read_line(channel, &raw, nullptr, &terminator, nullptr) != G_IO_STATUS_NORMAL || !raw)
        return G_SOURCE_CONTINUE;
    GCharPtr text(raw);
    handle_line(std::string(text.get(), terminator));
    return G_SOURCE_CONTINUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED || probe().ready)
        return;
    probe().ready = true;
    GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
    say("ready " + std::to_string(getpid()));
}

void on_active_changed(GtkWindow* window, GParamSpec*, gpointer) {
    say(std::string("active ") + (gtk_window_is_active(window) ? "1" : "0"));
}

Result<void> probe_setup(Shell& shell) {
    probe().shell = &shell;
    // A sign-in waits with a state the test's redirect does not carry: a redirect that reaches the
    // sign-in handler is then refused with "auth:error" (state mismatch), and nothing goes to the network.
    shell.command_context().auth.pending.set(PendingSignIn{"verifier", "not-the-redirect-state"});
    // A session in the cache (never the keyring): an upload's service call then fails on the
    // loopback port nobody serves, after the file was read.
    shell.command_context().auth.tokens.set(StoredTokens{"probe-token", std::nullopt, 4'000'000'000});
    shell.plugin<DeepLinkPlugin>()->on_urls([&shell](std::string_view urls) {
        say("deep-link " + std::string(urls));
        handle_open_urls(shell.command_context(), urls);
        auto pending = shell.command_context().auth.pending.get();
        say("pending " + (pending ? pending->state : std::string("none")));
    });
    GtkWindow* window = shell.main_window()->window();
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), nullptr);
    g_signal_connect(shell.main_window()->view(), "load-changed", G_CALLBACK(on_load_changed), nullptr);
    return {};
}

void fake_asker(Shell&, std::function<void(NotificationPermission)> answer) {
    say("asked");
    answer(probe().next_answer);
}

}  // namespace

int main() {
    ShellBuilder builder;
    register_plugins(builder, fake_asker);
    builder.manage(std::make_unique<AuthState>());
    builder.setup(probe_setup);
    builder.invoke_handler(route_command);
    builder.url_opener([](const std::string& url) -> Result<void> {
        say("opened " + url);
        return {};
    });
    AppContext context = build_context_or_exit([] { return build_app_context(testing::plugins_page_assets()); });
    context.config.identifier = "ai.tavlo.desktop.pluginsprobe";
    int status = builder.run(std::move(context));
    std::cout.flush();
    tavlo::testing::check_leaks_before_exit();
    // The shell outlives main on purpose (executor tasks may still hold it).
    _exit(status);
}
