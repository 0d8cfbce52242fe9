/*
 * Gives the bundle sole ownership of a curl transport and of a Secret Service store wrapped in a
 * session-only fallback. The clock and executor are held by reference, so they must outlive it.
 */
#include "platform/linux/platform_services.h"

#include "auth/session_only_fallback.h"
#include "platform/linux/curl_http_transport.h"
#include "platform/linux/secret_credential_store.h"

namespace tavlo::platform {

PlatformServices make_platform_services(std::function<void(const std::string&)> session_only_notice) {
    return PlatformServices{
        std::make_unique<CurlHttpTransport>(),
        std::make_unique<SessionOnlyFallbackStore>(std::make_unique<SecretCredentialStore>(), secret_service_absent,
                                                   std::move(session_only_notice)),
        system_clock(),
        shared_executor(),
        compiled_service_hosts(),
    };
}

}  // namespace tavlo::platform
