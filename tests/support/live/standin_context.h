#pragma once
// Tests against the loopback stand-in: StandinContext starts a stand-in on ephemeral ports and gives
// a full CommandContext (like TestContext) whose transport is the real libcurl one and whose hosts
// point at the stand-in. Only for test areas marked NEEDS_PLATFORM.
//
//     StandinContext live;                       // or StandinContext live({.timeout_override = 300ms});
//     live.sign_in();
//     live.standin.script(standin::Role::Api, "POST", "/v1/x", standin::Answer::json(200, {{"a", 1}}));
//     auto answer = api_post(live.context, "/v1/x", Json::object());

#include <string>

#include "platform/linux/curl_http_transport.h"
#include "standin/standin.h"
#include "support/fakes.h"

namespace tavlo::testing {

// The CA of the build's stand-in certificate, as a PEM text ("" when the build made none).
std::string standin_ca_pem();

// Hosts of a started stand-in, in the form the command context wants.
ServiceHosts standin_hosts(const standin::Standin& standin);

// A transport that trusts exactly the stand-in's CA, whatever the build flavour compiled in.
CurlHttpTransport::Options standin_transport_options();

struct StandinContext {
    explicit StandinContext(CurlHttpTransport::Options transport_options = standin_transport_options(),
                            standin::Options standin_options = {});

    standin::Standin standin;  // first: outlives every request below
    RecordingApp app;
    AuthState auth;
    CurlHttpTransport http;
    MemoryCredentialStore credentials;
    FixedClock clock;
    ServiceHosts hosts;
    ThreadExecutor executor;
    CommandContext context{app, auth, http, credentials, clock, executor, hosts};

    // Tokens valid for a day, as TestContext::sign_in.
    void sign_in(std::string access_token = "test-access-token");
};

}  // namespace tavlo::testing
