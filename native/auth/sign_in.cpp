#include "auth/sign_in.h"

#include "api/api_client.h"
#include "auth/token_json.h"
#include "auth/token_store.h"
#include "common/clock.h"
#include "common/crypto.h"
#include "common/describe_error.h"
#include "common/http.h"
#include "common/url.h"
#include "common/utf8_text.h"
#include "contract/app_handle.h"

namespace tavlo {

namespace {

// The sign-in host answers within seconds; without a bound a host that accepts the connection and
// never answers would hold the sign-in, and every service call waiting for a refresh, for ever.
constexpr std::chrono::seconds kTokenRequestTimeout{30};

std::string status_text(int status) { return std::to_string(status) + " " + std::string(reason_phrase(status)); }

}  // namespace

PendingSignIn new_pending_sign_in() {
    return PendingSignIn{base64url_encode(random_bytes(32)), base64url_encode(random_bytes(16))};
}

std::string code_challenge(const std::string& verifier) { return base64url_encode(sha256(verifier)); }

Result<std::string> authorization_url(const AuthConfig& config, const PendingSignIn& pending) {
    Url url = TRY(parse_url(config.authorize_url));
    const std::string parameters = form_encode({
        {"response_type", "code"},
        {"client_id", config.client_id},
        {"redirect_uri", config.redirect_uri},
        {"scope", config.scopes},
        {"state", pending.state},
        {"code_challenge", code_challenge(pending.verifier)},
        {"code_challenge_method", "S256"},
    });
    url.query = url.query && !url.query->empty() ? *url.query + "&" + parameters : parameters;
    return url.serialize();
}

Result<void> start_sign_in(CommandContext& context) {
    const AuthConfig config = AuthConfig::load(context.hosts);
    PendingSignIn pending = new_pending_sign_in();
    const std::string url = TRY(authorization_url(config, pending));
    context.auth.pending.set(std::move(pending));
    if (auto opened = context.app.open_url(url); !opened.ok())
        return fail("could not open browser: " + opened.error());
    return {};
}

Result<StoredTokens> request_tokens(CommandContext& context, const AuthConfig& config, const QueryPairs& form,
                                    int* answered_status) {
    HttpRequest request;
    request.method = "POST";
    request.url = config.token_url;
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    request.body = form_encode(form);
    request.timeout = kTokenRequestTimeout;
    int head_status = 0;
    request.on_head = [&head_status](int status, const HttpHeaders&) { head_status = status; };

    auto answer = context.http.send(request);
    if (answered_status)
        *answered_status = std::holds_alternative<HttpResponse>(answer) ? std::get<HttpResponse>(answer).status : head_status;
    if (auto* failure = std::get_if<HttpFailure>(&answer)) {
        if (!failure->head_received)
            return fail("token request failed: " + error_own_text(*failure));
        // The head arrived but the body did not: a failing status keeps its place in the text with an
        // empty body, a success becomes an unreadable answer.
        if (head_status < 200 || head_status > 299)
            return fail("token endpoint returned " + status_text(head_status) + ": ");
        return fail("token response parse failed: " + describe_error(*failure));
    }
    const auto& response = std::get<HttpResponse>(answer);
    if (response.status < 200 || response.status > 299)
        return fail("token endpoint returned " + status_text(response.status) + ": " +
                    decode_utf8_lossy(response.body));
    auto parsed = read_token_response(response.body);
    if (!parsed.ok())
        return fail("token response parse failed: " + parsed.error());
    return tokens_from_response(parsed.release_value(), context.clock.now_unix_seconds());
}

void handle_callback(CommandContext context, std::string code, std::string verifier, uint64_t generation) {
    const AuthConfig config = AuthConfig::load(context.hosts);
    auto tokens = request_tokens(context, config,
                                 {
                                     {"grant_type", "authorization_code"},
                                     {"code", std::move(code)},
                                     {"redirect_uri", config.redirect_uri},
                                     {"client_id", config.client_id},
                                     {"code_verifier", std::move(verifier)},
                                 });
    AuthState& auth = context.auth;
    enum class Outcome { Stored, Failed, Abandoned };
    std::string failure;
    const Outcome outcome = auth.session.transition([&] {
        // Signed out (or another session began) while the exchange ran: the user's choice stands.
        if (auth.session.generation() != generation)
            return Outcome::Abandoned;
        if (!tokens.ok()) {
            failure = tokens.error();
            return Outcome::Failed;
        }
        if (auto saved = save_stored(context.credentials, *tokens); !saved.ok()) {
            failure = saved.error();
            return Outcome::Failed;
        }
        auth.tokens.set(*tokens);
        // A new session: nothing of an earlier account's profile may show, and work of the earlier
        // session (a refresh in flight) must not commit over these tokens.
        auth.profile.set(std::nullopt);
        auth.session.advance();
        return Outcome::Stored;
    });
    switch (outcome) {
    case Outcome::Abandoned:
        return;
    case Outcome::Failed:
        (void)context.app.emit("auth:error", Json(failure));
        return;
    case Outcome::Stored:
        emit_status(context);
        context.app.focus_main_window();
        return;
    }
}

}  // namespace tavlo
