#pragma once
// The implicit arguments every command may use: the running application, the authentication state
// and the platform services (HTTP transport, credential store, clock, executor). The page never sends
// these; the shell supplies them. Tests build one from fakes.

namespace tavlo {

class AppHandle;
class AuthState;
class CredentialStore;
class HttpTransport;
class Clock;
class Executor;
struct ServiceHosts;

struct CommandContext {
    AppHandle& app;
    AuthState& auth;
    HttpTransport& http;
    CredentialStore& credentials;
    const Clock& clock;
    Executor& executor;
    const ServiceHosts& hosts;  // AuthConfig::load(hosts) gives the sign-in and API settings
};

}  // namespace tavlo
