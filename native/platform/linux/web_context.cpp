#include "platform/linux/web_context.h"

#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

Sandbox sandbox_available() {
    GCharPtr bwrap(g_find_program_in_path("bwrap"));
    GCharPtr proxy(g_find_program_in_path("xdg-dbus-proxy"));
    return bwrap && proxy ? Sandbox::On : Sandbox::Off;
}

WebKitWebContext* make_web_context(const std::string& identifier, AssetScheme& scheme, Sandbox sandbox) {
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), "webkit", nullptr));
    GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), "webkit", nullptr));
    GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                     "base-cache-directory", cache_dir.get(), nullptr)));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
    // Must be decided before the first web process starts.
    webkit_web_context_set_sandbox_enabled(context, sandbox == Sandbox::On);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    scheme.register_on(context);
    return context;
}

}  // namespace tavlo::platform
