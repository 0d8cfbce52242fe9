/*
 * Composes the settings record from the two host names: the token and user-information endpoints
 * sit on the sign-in host, while the authorize page takes its origin from sign_in_page_origin and
 * may therefore differ.
 */
#include "auth/auth_config.h"

#include "manifest/build_settings.h"

namespace tavlo {

AuthConfig AuthConfig::load(const ServiceHosts& hosts) {
    const std::string sign_in_origin = "https://" + hosts.auth_host;
    return AuthConfig{
        .authorize_url = sign_in_page_origin(hosts) + "/oauth/authorize",
        .token_url = sign_in_origin + "/oauth/token",
        .userinfo_url = sign_in_origin + "/oauth/userinfo",
        .client_id = build::kClientId,
        .redirect_uri = "tavlo://auth/callback",
        .scopes = "email profile user:org:read offline_access",
        .api_base = "https://" + hosts.api_host,
    };
}

}  // namespace tavlo
