#include "platform/linux/open_url.h"

#include <gio/gio.h>

#include "common/url.h"
#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

Result<void> open_url_with_desktop(const std::string& url) {
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error))
        return {};
    GErrorPtr error(raw_error);
    // The URL may carry secrets in its query (the sign-in state, a pre-signed link): the text goes to
    // the page, so it names the link without them.
    return fail(redact_urls("could not open " + url + ": " + (error ? error->message : "no handler")));
}

}  // namespace tavlo::platform
