#include "platform/linux/platform_services.h"

#include "platform/linux/curl_http_transport.h"
#include "platform/linux/secret_credential_store.h"

namespace tavlo::platform {

PlatformServices make_platform_services() {
    return PlatformServices{
        std::make_unique<CurlHttpTransport>(),
        std::make_unique<SecretCredentialStore>(),
        system_clock(),
        shared_executor(),
        compiled_service_hosts(),
    };
}

}  // namespace tavlo::platform
