/*
 * Supplies the hosts compiled into the build and works out the two browser-facing origins, where a
 * configured origin wins over one made from its host.
 */
#include "common/service_hosts.h"

#include "manifest/build_settings.h"

namespace tavlo {

ServiceHosts compiled_service_hosts() {
    // Values are matched by position, so this order must follow the fields of ServiceHosts.
    return ServiceHosts{build::kAuthHost, build::kApiHost, build::kSiteHost, build::kSignInPageOrigin,
                        build::kSiteOrigin};
}

std::string sign_in_page_origin(const ServiceHosts& hosts) {
    return hosts.sign_in_page_origin.empty() ? "https://" + hosts.auth_host : hosts.sign_in_page_origin;
}

std::string site_origin(const ServiceHosts& hosts) {
    return hosts.site_origin.empty() ? "https://" + hosts.site_host : hosts.site_origin;
}

}  // namespace tavlo
