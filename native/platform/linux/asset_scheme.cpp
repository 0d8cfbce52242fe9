#include "platform/linux/asset_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <string>
#include <string_view>

#include "manifest/config.h"
#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

namespace {

void refuse(WebKitURISchemeRequest* request, GQuark domain, int code, const char* text) {
    GErrorPtr error(g_error_new_literal(domain, code, text));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Only "<scheme>://localhost" is the page's origin; other hosts under the scheme would be separate
// origins with the same content, so they get nothing.
bool is_page_host(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return false;
    const char* host = g_uri_get_host(parsed);
    // GLib reports port -1 when the URL names none, so localhost with an explicit port is refused
    // as another origin.
    bool ok = host && std::string_view(host) == "localhost" && g_uri_get_port(parsed) == -1;
    g_uri_unref(parsed);
    return ok;
}

}  // namespace

AssetScheme::AssetScheme(const AssetTable& table, std::string content_security_policy)
    : m_table(table), m_policy(std::move(content_security_policy)) {}

void AssetScheme::register_on(WebKitWebContext* context) {
    std::string scheme(kPageScheme);
    // WebKit keeps this raw pointer and gets no destroy callback, so the object must outlive the
    // context's use of the scheme.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void AssetScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<AssetScheme*>(self)->answer(request);
}

void AssetScheme::answer(WebKitURISchemeRequest* request) {
    if (!is_page_host(webkit_uri_scheme_request_get_uri(request))) {
        refuse(request, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not the application's origin");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = serve_asset_request(m_table, path ? path : "", m_policy);
    if (!served) {
        refuse(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset");
        return;
    }

    gsize length = served->bytes.size();
    // The decoded file is handed over, not copied again.
    auto* owned = new std::string(std::move(served->bytes));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), length,
                                               [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");

    // Once headers are set WebKit ignores the separate content-type setter: the type goes in here.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", served->content_type.c_str());
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(headers, "Cache-Control", served->cache_control.c_str());
    if (served->content_security_policy)
        soup_message_headers_replace(headers, "Content-Security-Policy", served->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership

    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace tavlo::platform
