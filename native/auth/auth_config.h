#pragma once
// The compiled settings of the sign-in service and the service API. Nothing is read at run time:
// `load` composes a fresh record from the build's constants (or, in tests, from a stand-in's hosts)
// at the start of every operation, and nobody keeps a copy between operations.

#include <string>

#include "common/service_hosts.h"

namespace tavlo {

struct AuthConfig {
    std::string authorize_url;  // the sign-in page's origin + "/oauth/authorize" (service_hosts.h)
    std::string token_url;      // "https://" + sign-in host + "/oauth/token"
    std::string userinfo_url;   // "https://" + sign-in host + "/oauth/userinfo"
    std::string client_id;      // public client: there is no client secret anywhere
    std::string redirect_uri;   // "tavlo://auth/callback", what handle_deep_link accepts
    std::string scopes;
    std::string api_base;       // "https://" + API host, no trailing slash; paths begin with "/v1/"

    static AuthConfig load(const ServiceHosts& hosts);
};

}  // namespace tavlo
