// The sign-in host (authorization-code grant with PKCE, refresh-token grant, user information) and the
// API's session endpoint. It checks requests as strictly as the real service compares bytes: the exact
// query of the authorization page, the form's key order, the content type, no Authorization header on
// the token endpoint, and that the S256 challenge matches the verifier.
//
// Sample data under "auth": the user's claims, the session's scope, and whether refresh tokens rotate
// (tests may flip it with with_data). Failures on demand go through the framework's scripts.

#include "standin/routes_auth.h"

#include <string>
#include <vector>

#include "common/crypto.h"
#include "common/form_encoding.h"
#include "manifest/build_settings.h"

namespace tavlo::standin {

namespace {

// Signs the sample user in by handing out random codes and tokens and remembering them as keys
// under data["auth"]. authorize stores a code with its challenge, exchange_code spends that code
// for tokens, refresh trades a refresh token for new ones, and signed_in_user accepts a request
// whose bearer token is among the stored access tokens. A check and the change that depends on it
// share one with_data callback. install has to seed the "auth" object before these handlers run.
constexpr const char* kRedirectUri = "tavlo://auth/callback";
constexpr const char* kScopes = "email profile user:org:read offline_access";
constexpr uint64_t kAccessLifetimeSeconds = 3600;

Answer oauth_error(int status, const std::string& error, const std::string& description) {
    return Answer::json(status, Json{{"error", error}, {"error_description", description}});
}

// Keeps order and duplicates, so one comparison with the expected list refuses a missing, extra,
// repeated or reordered parameter.
std::vector<std::string> keys_of(const QueryPairs& pairs) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : pairs)
        keys.push_back(key);
    return keys;
}

// Returns the first match, or an empty string when the key is absent. Handlers that must tell the
// two apart compare keys_of first; token does not need to, since an absent grant_type ends as an
// unsupported one.
std::string value_of(const QueryPairs& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs)
        if (k == key)
            return v;
    return {};
}

// The length counts encoded characters, not bytes: without padding, 16 bytes take 22 characters
// and a 32-byte SHA-256 digest takes 43. The decoding attempt then rejects characters outside the
// alphabet.
bool is_base64url_of_length(const std::string& text, size_t length) {
    return text.size() == length && base64url_decode(text).ok();
}

// 24 bytes divide evenly into base64 groups, so the random part is 32 characters and needs no
// padding. The prefix tells the kinds of token apart when reading data or logs.
std::string new_token(const char* prefix) { return prefix + base64url_encode(random_bytes(24)); }

// The scheme must match exactly, case and single space included. A header of just "Bearer " gives
// an empty token rather than nothing, and the lookup in signed_in_user then decides.
std::optional<std::string> bearer_token(const Request& request) {
    auto authorization = request.header("authorization");
    if (!authorization || authorization->rfind("Bearer ", 0) != 0)
        return std::nullopt;
    return authorization->substr(7);
}

// Issues a fresh access token (and refresh token) for the sample user.
Json issue_tokens(Json& auth) {
    const std::string access = new_token("at_");
    const std::string refresh = new_token("rt_");
    // The objects serve as sets: lookups test for the key, and the value true carries no meaning.
    // auth refers to the shared data, so call this inside with_data.
    auth["access_tokens"][access] = true;
    auth["refresh_tokens"][refresh] = true;
    return Json{{"access_token", access},
                {"token_type", "Bearer"},
                {"expires_in", kAccessLifetimeSeconds},
                {"refresh_token", refresh},
                {"scope", kScopes}};
}

Answer authorize(Standin& standin, const Request& request) {
    const QueryPairs query = form_decode(request.query);
    // Runs before the value checks, so each value_of below finds its key exactly once.
    if (keys_of(query) != std::vector<std::string>{"response_type", "client_id", "redirect_uri", "scope", "state",
                                                    "code_challenge", "code_challenge_method"})
        return oauth_error(400, "invalid_request", "unexpected query parameters or order");
    // Two encodings can decode to the same pairs, such as a space written as "+" or as "%20".
    // Encoding the pairs again and comparing leaves one accepted spelling.
    if (form_encode(query) != request.query)
        return oauth_error(400, "invalid_request", "query is not in canonical form encoding");
    if (value_of(query, "response_type") != "code" || value_of(query, "client_id") != build::kClientId ||
        value_of(query, "redirect_uri") != kRedirectUri || value_of(query, "scope") != kScopes ||
        value_of(query, "code_challenge_method") != "S256")
        return oauth_error(400, "invalid_request", "unexpected parameter value");
    const std::string state = value_of(query, "state");
    const std::string challenge = value_of(query, "code_challenge");
    if (!is_base64url_of_length(state, 22) || !is_base64url_of_length(challenge, 43))
        return oauth_error(400, "invalid_request", "malformed state or code challenge");

    // The code is stored with its challenge before the redirect goes out, because exchange_code
    // can tie the verifier to this sign-in only through that entry.
    const std::string code = new_token("code_");
    standin.with_data([&](Json& data) { data["auth"]["codes"][code] = Json{{"challenge", challenge}}; });
    // The sample user is signed in at once: the browser goes straight back to the app.
    return Answer::redirect(302, std::string(kRedirectUri) + "?" + form_encode({{"code", code}, {"state", state}}));
}

Answer exchange_code(Standin& standin, const QueryPairs& form) {
    if (keys_of(form) != std::vector<std::string>{"grant_type", "code", "redirect_uri", "client_id", "code_verifier"})
        return oauth_error(400, "invalid_request", "unexpected form keys or order");
    if (value_of(form, "redirect_uri") != kRedirectUri || value_of(form, "client_id") != build::kClientId)
        return oauth_error(400, "invalid_grant", "redirect_uri or client_id does not match");
    return standin.with_data([&](Json& data) {
        Json& auth = data["auth"];
        Json& codes = auth["codes"];
        auto found = codes.find(value_of(form, "code"));
        if (found == codes.end())
            return oauth_error(400, "invalid_grant", "unknown or used code");
        // Copied out first, since erasing the entry invalidates the iterator and the challenge it
        // leads to.
        const std::string challenge = (*found)["challenge"].get<std::string>();
        codes.erase(found);  // a code is good for one exchange, right or wrong
        // S256: the challenge is the base64url text of the verifier's SHA-256 digest, so the
        // comparison is made on the encoded form.
        if (base64url_encode(sha256(value_of(form, "code_verifier"))) != challenge)
            return oauth_error(400, "invalid_grant", "code_verifier does not match the challenge");
        return Answer::json(200, issue_tokens(auth));
    });
}

Answer refresh(Standin& standin, const QueryPairs& form) {
    if (keys_of(form) != std::vector<std::string>{"grant_type", "refresh_token", "client_id"})
        return oauth_error(400, "invalid_request", "unexpected form keys or order");
    if (value_of(form, "client_id") != build::kClientId)
        return oauth_error(400, "invalid_grant", "client_id does not match");
    return standin.with_data([&](Json& data) {
        Json& auth = data["auth"];
        Json& refresh_tokens = auth["refresh_tokens"];
        const std::string presented = value_of(form, "refresh_token");
        if (!refresh_tokens.contains(presented))
            return oauth_error(400, "invalid_grant", "unknown or retired refresh token");
        // Both tokens are issued before the rotation setting is read, and the branch below then
        // withdraws one refresh token: the presented one or the new one.
        Json answer = issue_tokens(auth);
        if (auth.value("rotate_refresh_tokens", true)) {
            refresh_tokens.erase(presented);
        } else {
            // Without rotation the client keeps the token it has. The new one is dropped from the
            // stored set and from the answer, so the client sees no refresh_token field and the
            // presented token still works.
            refresh_tokens.erase(answer["refresh_token"].get<std::string>());
            answer.erase("refresh_token");
        }
        return Answer::json(200, answer);
    });
}

Answer token(Standin& standin, const Request& request) {
    // Comparing optionals makes a missing header fail like a wrong one. A value with a suffix such
    // as "; charset=utf-8" fails too.
    if (request.header("content-type") != std::optional<std::string>("application/x-www-form-urlencoded"))
        return oauth_error(400, "invalid_request", "content type must be application/x-www-form-urlencoded");
    if (request.header("authorization"))
        return oauth_error(400, "invalid_client", "a public client sends no Authorization header");
    const QueryPairs form = form_decode(request.body);
    if (form_encode(form) != request.body)
        return oauth_error(400, "invalid_request", "body is not in canonical form encoding");
    const std::string grant = value_of(form, "grant_type");
    if (grant == "authorization_code")
        return exchange_code(standin, form);
    if (grant == "refresh_token")
        return refresh(standin, form);
    return oauth_error(400, "unsupported_grant_type", "unsupported grant type");
}

void install(Standin& standin) {
    standin.with_data([](Json& data) {
        // Replaces the whole object, so a new install starts with no codes or tokens outstanding.
        // The three empty objects let lookups run before anything is issued.
        data["auth"] = Json{
            {"user",
             {{"sub", "user_sample_0001"},
              {"name", "Ada Lovelace"},
              {"given_name", "Ada"},
              {"family_name", "Lovelace"},
              {"email", "ada@example.test"},
              {"picture", nullptr}}},
            {"session",
             {{"orgUuid", "5b1f6a8e-2c1d-4c7e-9a51-0d6f3b2a7c10"},
              {"workspaceUuid", "9c2e4d71-8f3a-4b6e-a2d5-1e7f0c9b3a42"},
              {"scopeKind", "workspace"},
              {"canRead", true},
              {"canWrite", true}}},
            {"rotate_refresh_tokens", true},
            {"codes", Json::object()},
            {"access_tokens", Json::object()},
            {"refresh_tokens", Json::object()},
        };
    });
    // The browser's page: also on the sign-in page port (plain http on loopback) for the demo.
    standin.page(Role::SignIn, "/oauth/authorize", authorize);
    standin.route(Role::SignIn, "POST", "/oauth/token", token);
    standin.route(Role::SignIn, "GET", "/oauth/userinfo", [](Standin& s, const Request& request) {
        auto user = signed_in_user(s, request);
        return user ? Answer::json(200, *user) : oauth_error(401, "invalid_token", "missing or unknown access token");
    });
    standin.route(Role::Api, "GET", "/v1/session", [](Standin& s, const Request& request) {
        // This check finishes its own with_data call before the next one starts; the two are not
        // nested.
        if (!signed_in_user(s, request))
            return Answer::json(401, Json{{"error", "unauthorized"}});
        return s.with_data([](Json& data) { return Answer::json(200, data["auth"]["session"]); });
    });
}

TAVLO_STANDIN_ROUTES(auth, install);

}  // namespace

std::optional<Json> signed_in_user(Standin& standin, const Request& request) {
    auto token = bearer_token(request);
    if (!token)
        return std::nullopt;
    // The return type is spelled out because the branches return different types, nullopt and
    // Json.
    return standin.with_data([&](Json& data) -> std::optional<Json> {
        const Json& auth = data["auth"];
        // Testing for "access_tokens" first matters because auth is const here: indexing a const
        // object requires the key to exist. If nothing has seeded "auth", it is null, contains is
        // false and the request counts as signed out.
        if (!auth.contains("access_tokens") || !auth["access_tokens"].contains(*token))
            return std::nullopt;
        return auth["user"];
    });
}

}  // namespace tavlo::standin
