// Hostile deep links: any web page can send the browser to a tavlo:// URL, and the desktop hands the
// app whatever JSON notice it builds. Neither may crash the intake or the sign-in it feeds, and:
// - only "auth:error" (with a text) and "auth:changed" ever go out;
// - at most one token exchange runs, and only when a redirect answers the pending sign-in: it takes
//   the pending sign-in, sends its verifier and stores the tokens;
// - anything else leaves the pending sign-in exactly as it was;
// - a notice that is not a JSON array of absolute URL texts does nothing at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "auth/auth_state.h"
#include "auth/credential_store.h"
#include "auth/deep_link.h"
#include "common/clock.h"
#include "common/http.h"
#include "common/json.h"
#include "common/url.h"
#include "common/service_hosts.h"
#include "contract/app_handle.h"
#include "contract/command_context.h"
#include "contract/executor.h"

namespace {

using namespace tavlo;

void check(bool property) {
    if (!property)
        std::abort();
}

class QuietApp final : public AppHandle {
public:
    Result<void> emit(std::string_view event, const Json& payload) override {
        check((event == "auth:error" && payload.is_string()) || event == "auth:changed");
        (void)to_compact_json(payload);
        ++m_emitted;
        return {};
    }
    int emitted() const { return m_emitted; }
    void focus_main_window() override {}
    Result<void> open_url(const std::string&) override { return {}; }
    Result<std::optional<std::string>> ask_save_location(const std::string&) override {
        return std::optional<std::string>{};
    }
    void post_to_main(std::function<void()> work) override { work(); }

private:
    int m_emitted = 0;
};

// Answers every token request so a matching redirect runs the whole exchange.
class TokenEndpoint final : public HttpTransport {
public:
    std::variant<HttpResponse, HttpFailure> send(const HttpRequest& request) override {
        m_bodies.push_back(request.body);
        return HttpResponse{200, {}, R"({"access_token":"A","refresh_token":"R","expires_in":60})", request.url};
    }
    const std::vector<std::string>& bodies() const { return m_bodies; }

private:
    std::vector<std::string> m_bodies;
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

// True when the notice is a JSON array whose every element is an absolute URL text.
bool well_formed_notice(std::string_view text) {
    auto notice = parse_json(text);
    if (!notice.ok() || !notice->is_array())
        return false;
    for (const auto& element : *notice)
        if (!element.is_string() || !parse_url(element.get_ref<const std::string&>()).ok())
            return false;
    return true;
}

const PendingSignIn kPending{"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "c3RhdGUtc3RhdGUtc3RhdGU"};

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
    auth.pending.set(kPending);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool notice = !input.empty() && input.front() == '[';
    if (notice)
        handle_open_urls(context, input);
    else
        handle_deep_link(context, input);

    const auto pending = auth.pending.get();
    check(http.bodies().size() <= 1);
    if (http.bodies().empty()) {
        check(pending && pending->verifier == kPending.verifier && pending->state == kPending.state);
        check(!auth.tokens.get());
    } else {
        check(!pending);
        check(http.bodies()[0].find("code_verifier=" + kPending.verifier) != std::string::npos);
        auto stored = store.read();
        check(stored.ok() && stored->has_value() && auth.tokens.get());
    }
    if (notice && !well_formed_notice(input))
        check(app.emitted() == 0 && http.bodies().empty());
    return 0;
}
