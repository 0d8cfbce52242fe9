#pragma once
// The hosts the native side talks to. The application always uses the compiled ones; tests hand a
// context hosts of a stand-in they started on ephemeral loopback ports.

#include <string>

namespace tavlo {

struct ServiceHosts {
    std::string auth_host;  // sign-in host, "host[:port]"
    std::string api_host;   // service API host, "host[:port]"
    std::string site_host;  // the product web site
    // Where the user's own browser goes: the sign-in page and the web site, "scheme://host[:port]".
    // Empty means "https://" and the host above (the hosted flavour, and tests). The local flavour
    // serves these pages over http://127.0.0.1, which a browser treats as a secure origin, so the demo's
    // sign-in opens without a certificate warning; the app's own calls stay on pinned TLS.
    std::string sign_in_page_origin;
    std::string site_origin;
};

// The origins above, with their https fallback.
std::string sign_in_page_origin(const ServiceHosts& hosts);
std::string site_origin(const ServiceHosts& hosts);

// The hosts compiled into this build.
ServiceHosts compiled_service_hosts();

}  // namespace tavlo
