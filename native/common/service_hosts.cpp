#include "common/service_hosts.h"

#include "manifest/build_settings.h"

namespace tavlo {

ServiceHosts compiled_service_hosts() {
    return ServiceHosts{build::kAuthHost, build::kApiHost, build::kSiteHost};
}

}  // namespace tavlo
