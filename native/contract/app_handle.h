#pragma once
// What a command may ask of the running application: broadcast events to the page, focus the main
// window, open URLs with the desktop's handler, ask for a save location, run work on the main
// thread, and whether a file was chosen in the open panel. The GTK application implements it; tests use a recording fake.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace tavlo {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Broadcasts a named event with its payload to every window's page. Callable from any thread;
    // events reach the page in the order they were emitted.
    virtual Result<void> emit(std::string_view event, const Json& payload) = 0;

    // The same with the payload as JSON text that parse_json accepts (a stream's data passed on as it
    // came); the application sends it without building the value.
    virtual Result<void> emit_json_text(std::string_view event, std::string_view payload) {
        auto value = parse_json(payload);
        if (!value.ok())
            return fail(value.error());
        return emit(event, *value);
    }

    // Asks the window labelled "main" to take the focus. Callable from any thread.
    virtual void focus_main_window() = 0;

    // Opens a URL with the desktop's default handler (no shell involved).
    virtual Result<void> open_url(const std::string& url) = 0;

    // Shows the native save panel with a suggested file name and blocks the calling (worker) thread
    // until the user answers. Returns the chosen location as a path or a URL text, or nothing when the
    // user cancelled. Must not be called on the main thread.
    virtual Result<std::optional<std::string>> ask_save_location(const std::string& suggested_name) = 0;

    // Runs a function on the main thread, soon.
    virtual void post_to_main(std::function<void()> work) = 0;

    // Whether the user chose exactly this path in the open panel during this run. Only such files are
    // read for the page, so a page running foreign script cannot send other local files anywhere.
    // The platform's open panel grants what the user picks; without one nothing is granted.
    // Callable from any thread.
    virtual bool chosen_in_open_panel(const std::string& /*path*/) const { return false; }
};

}  // namespace tavlo
