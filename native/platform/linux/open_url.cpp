#include "platform/linux/open_url.h"

#include <gio/gio.h>

#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

Result<void> open_url_with_desktop(const std::string& url) {
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error))
        return {};
    GErrorPtr error(raw_error);
    return fail("could not open " + url + ": " + (error ? error->message : "no handler"));
}

}  // namespace tavlo::platform
