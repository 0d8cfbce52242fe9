#pragma once
// The hosts the native side talks to. The application always uses the compiled ones; tests hand a
// context hosts of a stand-in they started on ephemeral loopback ports.

#include <string>

namespace tavlo {

struct ServiceHosts {
    std::string auth_host;  // sign-in host, "host[:port]"
    std::string api_host;   // service API host, "host[:port]"
    std::string site_host;  // the product web site
};

// The hosts compiled into this build.
ServiceHosts compiled_service_hosts();

}  // namespace tavlo
