/*
 * Picks the proxy for one request by trying sources in turn and keeping the first non-empty
 * answer: the variable for the scheme, then all_proxy, then the desktop's settings. The exclusion
 * list is read separately and handed on, not applied here.
 */
#include "platform/linux/proxy_settings.h"

#include <gio/gio.h>

#include <cstdlib>

namespace tavlo {

namespace {

// The lower-case form wins when both are set, as in curl and most tools.
std::string env_either_case(const char* lower, const char* upper) {
    // A variable set to an empty string counts as unset, so the next name is tried.
    for (const char* name : {lower, upper})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return {};
}

// GIO answers proxy URIs like "http://host:port", "socks://host:port" or "direct://".
std::string desktop_proxy(const std::string& url) {
    GProxyResolver* resolver = g_proxy_resolver_get_default();  // not owned
    if (!resolver)
        return {};
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &error);
    if (error) {
        g_error_free(error);
        return {};
    }
    std::string chosen;
    // Only the first proxy of GIO's list is used.
    if (proxies && proxies[0]) {
        std::string first = proxies[0];
        if (first.starts_with("socks://"))
            chosen = "socks5h://" + first.substr(8);
        else if (first.starts_with("socks5://"))
            chosen = "socks5h://" + first.substr(9);
        else if (first != "direct://")
            chosen = first;
    }
    g_strfreev(proxies);
    return chosen;
}

}  // namespace

ProxyChoice choose_proxy(const std::string& url, const std::string& scheme) {
    ProxyChoice choice;
    choice.no_proxy = env_either_case("no_proxy", "NO_PROXY");
    choice.proxy = scheme == "https" ? env_either_case("https_proxy", "HTTPS_PROXY")
                                     : env_either_case("http_proxy", "HTTP_PROXY");
    if (choice.proxy.empty())
        choice.proxy = env_either_case("all_proxy", "ALL_PROXY");
    if (choice.proxy.empty())
        choice.proxy = desktop_proxy(url);
    return choice;
}

}  // namespace tavlo
