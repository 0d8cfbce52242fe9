#pragma once
// Which proxy a request goes through: the proxy environment variables in either case first (the
// way curl reads them, but also upper-case HTTP_PROXY, which curl ignores), then the desktop's proxy
// settings through GIO.

#include <string>

namespace tavlo {

struct ProxyChoice {
    std::string proxy;     // a proxy URL for libcurl; "" = connect directly
    std::string no_proxy;  // NO_PROXY / no_proxy, applied to whatever proxy is chosen
};

// `url` is the full request URL, `scheme` its lower-case scheme ("http" or "https").
ProxyChoice choose_proxy(const std::string& url, const std::string& scheme);

}  // namespace tavlo
