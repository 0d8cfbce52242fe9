// End-to-end probe of the real shell: the product's platform layer, window, web view, asset scheme,
// bridge, access authority and router, with a small embedded test page (tests/gui/page) and a few
// test-only commands that exist in this executable alone. The page runs its checks and reports them
// through the bridge; the exit status is 0 only when every check passed.
//
//   tavlo_gui_probe           run the checks
//   tavlo_gui_probe --bench   print the benchmark figures instead

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "manifest/app_context.h"
#include "manifest/build_settings.h"
#include "platform/linux/shell.h"
#include "platform/linux/web_painting.h"
#include "shell/command_table.h"
#include "shell/router.h"
#include "shell/startup.h"
#include "standin/standin.h"
#include "../support/leak_check.h"

namespace tavlo::testing {
AssetTableData gui_page_assets();
}

namespace {

using namespace tavlo;
using Clock = std::chrono::steady_clock;

const Clock::time_point g_started = Clock::now();

struct ProbeState {
    std::mutex mutex;
    bool bench = false;
    std::string frame_origin;
    std::string icon_origin;  // the stand-in serving site icons, local build only
    std::vector<std::string> opened_urls;
    std::atomic<int> frame_calls{0};
    std::atomic<int> calls_seen{0};
    double first_call_ms = 0;
    int exit_status = 1;
};

ProbeState& state() {
    static ProbeState s;
    return s;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's policy with its frame sources replaced by the probe's own: the application page and the
// loopback server that plays the foreign origin.
std::string probe_policy(const std::string& policy, const std::string& frame_origin, const std::string& icon_origin) {
    std::string out;
    std::stringstream directives(policy);
    for (std::string item; std::getline(directives, item, ';');) {
        while (!item.empty() && item.front() == ' ')
            item.erase(0, 1);
        if (item.rfind("frame-src", 0) == 0)
            item = "frame-src 'self' " + frame_origin;
        if (item.rfind("img-src", 0) == 0 && !icon_origin.empty())
            item += " " + icon_origin;
        out += (out.empty() ? "" : "; ") + item;
    }
    return out;
}

// The probe page lists only the first inline script's hash, as a page whose second script changed
// without its hash being rebuilt would.
AssetTableData with_first_inline_hash_only(AssetTableData data) {
    static std::vector<PageScriptHashes> pages;
    for (const auto& page : data.page_hashes)
        pages.push_back(PageScriptHashes{page.key, page.hashes.first(std::min<size_t>(1, page.hashes.size()))});
    data.page_hashes = pages;
    return data;
}

Result<Json> test_config(const CommandArgs&, CommandContext&) {
    return Json{{"bench", state().bench},
                {"frameOrigin", state().frame_origin},
                {"faviconOrigin", build::kFaviconOrigin},
                {"iconOrigin", state().icon_origin}};
}

Result<Json> test_echo(const CommandArgs& args, CommandContext&) {
    TRY(args.string("from"));
    return args.optional_value("value").value_or(Json());
}

Result<Json> test_noop(const CommandArgs&, CommandContext&) { return Json(); }

Result<Json> test_frame_calls(const CommandArgs&, CommandContext&) { return Json(state().frame_calls.load()); }

Result<Json> test_opened_urls(const CommandArgs&, CommandContext&) {
    std::lock_guard lock(state().mutex);
    return Json(state().opened_urls);
}

Result<Json> test_window(const CommandArgs&, CommandContext&) {
    GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
    if (!window)
        return fail("no active window");
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return Json{{"label", gtk_widget_get_name(GTK_WIDGET(window))},
                {"title", gtk_window_get_title(window)},
                {"width", width},
                {"height", height},
                {"icon", gtk_window_get_icon(window) != nullptr}};
}

// A real primary-button click on the web view at page coordinates, as the user would make it.
Result<Json> test_click(const CommandArgs& args, CommandContext&) {
    double x = TRY(args.i64("x")), y = TRY(args.i64("y"));
    GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
    GtkWidget* view = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (view && GTK_IS_OVERLAY(view))  // the web view sits under the overlaid window buttons
        view = gtk_bin_get_child(GTK_BIN(view));
    GdkWindow* target = view ? gtk_widget_get_window(view) : nullptr;
    if (!target)
        return fail("no web view to click");
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target)));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(target));
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    return Json();
}

Result<Json> test_burst(const CommandArgs& args, CommandContext& context) {
    uint32_t count = TRY(args.u32("count"));
    for (uint32_t i = 0; i < count; ++i)
        TRY(context.app.emit("test:burst", Json{{"i", i}}));
    TRY(context.app.emit("test:burst-end", Json()));
    return Json();
}

// Peak resident memory (VmHWM) of a process, in KiB; 0 when unreadable.
long peak_kib(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

int parent_of(const std::string& pid) {
    std::string line = read_file("/proc/" + pid + "/stat");
    auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string state_char;
    int parent = 0;
    rest >> state_char >> parent;
    return parent;
}

// The sum of the peaks of WebKit's helper processes below this one (the sandbox puts bwrap between).
long web_processes_peak_kib() {
    long total = 0;
    const int self = getpid();
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (read_file("/proc/" + pid + "/cmdline").find("WebKit") == std::string::npos)
            continue;
        int ancestor = parent_of(pid);
        for (int hops = 0; ancestor > 1 && ancestor != self && hops < 4; ++hops)
            ancestor = parent_of(std::to_string(ancestor));
        if (ancestor == self)
            total += peak_kib(pid);
    }
    if (proc)
        closedir(proc);
    return total;
}

Result<Json> test_done(const CommandArgs& args, CommandContext&) {
    Json results = args.optional_value("results").value_or(Json::array());
    bool all_passed = !state().bench;
    for (const auto& result : results) {
        bool ok = result.value("ok", false);
        all_passed = all_passed && ok;
        std::cout << (ok ? "PASS  " : "FAIL  ") << result.value("name", "") << (ok ? "" : "  -- " + result.value("detail", ""))
                  << "\n";
    }
    if (state().bench) {
        Json figures = args.optional_value("figures").value_or(Json::object());
        std::printf("start to first IPC round trip:   %.1f ms (process start to the page's first answered call)\n", state().first_call_ms);
        std::printf("median no-op round trip:         %.3f ms (1,000 calls, 40 batches)\n", figures.value("medianRoundTripMs", 0.0));
        std::printf("10,000 events delivered in:      %.1f ms\n", figures.value("burstMs", 0.0));
        std::printf("peak memory, app process:        %ld KiB\n", peak_kib("self"));
        std::printf("peak memory, web processes:      %ld KiB\n", web_processes_peak_kib());
        all_passed = figures.is_object() && !figures.empty();
    } else {
        std::cout << (all_passed && !results.empty() ? "all checks passed\n" : "some checks failed\n");
        all_passed = all_passed && !results.empty();
    }
    std::cout.flush();
    state().exit_status = all_passed ? 0 : 1;
    g_application_quit(g_application_get_default());
    return Json();
}

constexpr CommandSpec kProbeCommands[] = {
    {"__test_config", Dispatch::Sync, test_config},
    {"__test_echo", Dispatch::Async, test_echo},
    {"__test_noop", Dispatch::Sync, test_noop},
    {"__test_frame_calls", Dispatch::Sync, test_frame_calls},
    {"__test_opened_urls", Dispatch::Sync, test_opened_urls},
    {"__test_burst", Dispatch::Async, test_burst},
    {"__test_click", Dispatch::Sync, test_click},
    {"__test_window", Dispatch::Sync, test_window},
    {"__test_done", Dispatch::Sync, test_done},
};

bool probe_router(CommandCall call, CommandContext& context) {
    // The page's second call is made as soon as its first one has been answered.
    if (++state().calls_seen == 2)
        state().first_call_ms = std::chrono::duration<double, std::milli>(Clock::now() - g_started).count();
    // Recorded as it arrives, so a frame's call is counted before the frame can report.
    if (call.args.is_object() && call.args.value("from", "") == "frame")
        ++state().frame_calls;
    for (const auto& spec : kProbeCommands)
        if (spec.name == call.name)
            return route_command_in(kProbeCommands, std::move(call), context);
    return route_command(std::move(call), context);
}

// A failure to finish is reported as such instead of hanging the test run.
gboolean give_up(gpointer) {
    std::cout << "FAIL  the probe page did not report within the time limit\n";
    state().exit_status = 1;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    state().bench = argc > 1 && std::string(argv[1]) == "--bench";
    platform::choose_web_painting();  // as the application paints, before any thread starts

    // The foreign origin: a loopback server with the frame page.
    const std::string frame_html = read_file(TAVLO_GUI_PAGE_DIR "/frame.html");
    const std::string frame_js = read_file(TAVLO_GUI_PAGE_DIR "/assets/frame.js");
    httplib::Server foreign;
    foreign.Get("/frame.html", [&](const httplib::Request&, httplib::Response& res) { res.set_content(frame_html, "text/html"); });
    foreign.Get("/assets/frame.js", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(frame_js, "text/javascript");
    });
    int port = foreign.bind_to_any_port("127.0.0.1");
    std::thread server([&] { foreign.listen_after_bind(); });
    state().frame_origin = "http://127.0.0.1:" + std::to_string(port);

    // The local build's site icons come from the stand-in over TLS with its own certificate: an image
    // from it must load in the web view (the hosted build trusts no such certificate).
    standin::Standin icons;
    if (std::string_view(build::kService) == "local") {
        if (auto started = icons.start(); started.ok())
            state().icon_origin = icons.base_url(standin::Role::Site);
        else
            std::cout << "FAIL  the stand-in did not start: " << started.error() << "\n";
    }

    platform::ShellBuilder builder;
    builder.manage(std::make_unique<AuthState>());
    builder.invoke_handler(probe_router);
    builder.instance_mode(platform::InstanceMode::Independent);
    builder.url_opener([](const std::string& url) -> Result<void> {
        std::lock_guard lock(state().mutex);
        state().opened_urls.push_back(url);
        return {};
    });
    AppContext context = build_context_or_exit(
        [] { return build_app_context(with_first_inline_hash_only(testing::gui_page_assets())); });
    context.config.identifier = "ai.tavlo.desktop.guiprobe";
    context.config.content_security_policy =
        probe_policy(context.config.content_security_policy, state().frame_origin, state().icon_origin);

    g_timeout_add_seconds(60, give_up, nullptr);
    builder.run(std::move(context));

    foreign.stop();
    server.join();
    icons.stop();
    std::cout.flush();
    tavlo::testing::check_leaks_before_exit();
    // The shell deliberately outlives main (executor tasks may still hold it): leave without
    // running static destructors under them.
    _exit(state().exit_status);
}
