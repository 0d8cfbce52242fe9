#include "support/live/standin_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavlo::testing {

std::string standin_ca_pem() {
    std::ifstream file(std::string(TAVLO_STANDIN_CA_DIR) + "/ca.pem");
    std::stringstream text;
    // A file that did not open adds no characters, so the result is empty.
    text << file.rdbuf();
    return text.str();
}

ServiceHosts standin_hosts(const standin::Standin& standin) {
    using standin::Role;
    return ServiceHosts{standin.host(Role::SignIn), standin.host(Role::Api), standin.host(Role::Site)};
}

CurlHttpTransport::Options standin_transport_options() {
    CurlHttpTransport::Options options;
    options.trusted_roots_pem = standin_ca_pem();
    return options;
}

namespace {

standin::Standin& started(standin::Standin& s) {
    if (auto result = s.start(); !result)
        ADD_FAILURE() << result.error();
    return s;
}

}  // namespace

// Members initialise in declaration order: standin is started inside the hosts initialiser, before
// its hosts are read.
StandinContext::StandinContext(CurlHttpTransport::Options transport_options, standin::Options standin_options)
    : standin(std::move(standin_options)),
      http(std::move(transport_options)),
      hosts(standin_hosts(started(standin))) {}

void StandinContext::sign_in(std::string access_token) {
    auth.tokens.set(StoredTokens{std::move(access_token), std::string("test-refresh-token"),
                                 static_cast<uint64_t>(clock.now + 86'400)});
}

}  // namespace tavlo::testing
