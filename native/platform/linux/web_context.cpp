#include "platform/linux/web_context.h"

#include <filesystem>
#include <string_view>

#include "manifest/build_settings.h"
#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

namespace {

// The local build's page loads images from the loopback stand-in (site icons), whose certificate
// comes from the build's own authority, unknown to WebKit. Trust exactly that server certificate,
// for the loopback address only; the hosted build trusts nothing extra.
void trust_local_standin(WebKitWebContext* context) {
    if (std::string_view(build::kService) != "local")
        return;
    const auto leaf = std::filesystem::path(build::kTrustedRootsPath).parent_path() / "server.pem";
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(leaf.c_str(), &error);
    if (!certificate) {
        g_clear_error(&error);  // no stand-in certificate: its icons simply do not load
        return;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, "127.0.0.1");
    g_object_unref(certificate);
}

}  // namespace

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
    // Not the document viewer's model: it turns WebKit's memory cache off, and the module loader then
    // asks the scheme again for every chunk a module preload has just fetched.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    scheme.register_on(context);
    trust_local_standin(context);
    return context;
}

}  // namespace tavlo::platform
