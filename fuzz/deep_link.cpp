// Hostile deep links: any web page can send the browser to a tavlo:// URL, and the desktop hands the
// app whatever JSON notice it builds. Neither may crash the intake or the sign-in it feeds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth/auth_state.h"
#include "auth/credential_store.h"
#include "auth/deep_link.h"
#include "common/clock.h"
#include "common/http.h"
#include "common/service_hosts.h"
#include "shell/app_handle.h"
#include "shell/command_context.h"
#include "shell/executor.h"

namespace {

using namespace tavlo;

class QuietApp final : public AppHandle {
public:
    Result<void> emit(std::string_view, const Json& payload) override {
        (void)to_compact_json(payload);
        return {};
    }
    void focus_main_window() override {}
    Result<void> open_url(const std::string&) override { return {}; }
    Result<std::optional<std::string>> ask_save_location(const std::string&) override {
        return std::optional<std::string>{};
    }
    void post_to_main(std::function<void()> work) override { work(); }
};

// Answers every token request so a matching redirect runs the whole exchange.
class TokenEndpoint final : public HttpTransport {
public:
    std::variant<HttpResponse, HttpFailure> send(const HttpRequest& request) override {
        return HttpResponse{200, {}, R"({"access_token":"A","refresh_token":"R","expires_in":60})", request.url};
    }
};

class MemoryStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read() override { return m_secret; }
    Result<void> write(const std::string& secret) override {
        m_secret = secret;
        return {};
    }
    Result<void> remove() override {
        m_secret.reset();
        return {};
    }

private:
    std::optional<std::string> m_secret;
};

class FixedClock final : public Clock {
public:
    int64_t now_unix_seconds() const override { return 1'800'000'000; }
};

class InlineExecutor final : public Executor {
public:
    void spawn(std::function<void()> task) override { task(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietApp app;
    AuthState auth;
    TokenEndpoint http;
    MemoryStore store;
    FixedClock clock;
    InlineExecutor executor;
    ServiceHosts hosts{"127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9"};
    CommandContext context{app, auth, http, store, clock, executor, hosts};
    // The state the seeds use, so matching redirects reach the exchange.
    auth.pending.set(PendingSignIn{"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "c3RhdGUtc3RhdGUtc3RhdGU"});

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!input.empty() && input.front() == '[')
        handle_open_urls(context, input);
    else
        handle_deep_link(context, input);
    return 0;
}
