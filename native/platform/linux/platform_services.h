#pragma once
// The real platform services behind every command's CommandContext: the HTTP transport, the
// credential store, the clock, the executor and the compiled service hosts.

#include <functional>
#include <memory>
#include <string>

#include "auth/credential_store.h"
#include "common/clock.h"
#include "common/http.h"
#include "common/service_hosts.h"
#include "contract/executor.h"

namespace tavlo::platform {

struct PlatformServices {
    std::unique_ptr<HttpTransport> http;
    std::unique_ptr<CredentialStore> credentials;
    Clock& clock;
    Executor& executor;
    ServiceHosts hosts;
};

// `session_only_notice` receives, once, the text telling the user that this run keeps its session in
// memory because the desktop has no Secret Service.
PlatformServices make_platform_services(std::function<void(const std::string&)> session_only_notice = {});

}  // namespace tavlo::platform
