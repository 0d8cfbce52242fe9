#include "platform/linux/open_url.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "common/url.h"
#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

Result<void> open_url_with_desktop(const std::string& url) {
    GError* raw_error = nullptr;
    // The launch context hands the opened program an activation token (Wayland) or startup id (X11),
    // so the desktop lets it come forward.
    GObjectPtr<GdkAppLaunchContext> launch;
    if (GdkDisplay* display = gdk_display_get_default()) {
        launch.reset(gdk_display_get_app_launch_context(display));
        gdk_app_launch_context_set_timestamp(launch.get(), gtk_get_current_event_time());
    }
    if (g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()), &raw_error))
        return {};
    GErrorPtr error(raw_error);
    // The URL may carry secrets in its query (the sign-in state, a pre-signed link): the text goes to
    // the page, so it names the link without them.
    return fail(redact_urls("could not open " + url + ": " + (error ? error->message : "no handler")));
}

}  // namespace tavlo::platform
