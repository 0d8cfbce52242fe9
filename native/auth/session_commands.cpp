/*
 * Answers the page's session commands: some open a site page, some hand over to the sign-in and
 * token code, and two fetch JSON from the service. Both fetches go through get_json, which turns
 * transport, parse and status failures into error text, and then through a pure function that
 * shapes the answer for the page. The profile is cached in the shared AuthState under its session
 * generation, while the session's scope is requested anew on each call.
 */
#include "auth/session_commands.h"

#include <chrono>
#include <optional>
#include <string>

#include "api/api_client.h"
#include "auth/access_token.h"
#include "auth/auth_config.h"
#include "auth/auth_state.h"
#include "auth/sign_in.h"
#include "auth/token_store.h"
#include "common/describe_error.h"
#include "common/http.h"
#include "common/service_hosts.h"
#include "common/utf8_text.h"
#include "contract/app_handle.h"

namespace tavlo {

namespace {

// Bounds each of the two GETs below; a token renewal that runs before them is a separate request
// with its own limits.
constexpr std::chrono::seconds kSessionRequestTimeout{30};

Result<Json> open_in_browser(CommandContext& context, const std::string& url) {
    if (auto opened = context.app.open_url(url); !opened.ok())
        return fail("could not open browser: " + opened.error());
    return Json(nullptr);
}

// Whether a failure before the response head is described with its chain of causes. A failure
// after the head gives its own text in either case.
enum class Causes { Included, LeftOut };

// One GET whose JSON answer the caller reads: "<what> request failed: " before a response head (with
// or without the failure's chain of causes),
// "<what> response parse failed: " for a body that does not arrive or is not JSON (whatever the
// status), "<endpoint> endpoint returned <status>: <compact JSON>" outside 2xx.
Result<Json> get_json(CommandContext& context, const HttpRequest& request, std::string_view what,
                      std::string_view endpoint, Causes causes) {
    const std::string name(what);
    auto answer = context.http.send(request);
    if (auto* failure = std::get_if<HttpFailure>(&answer)) {
        // The head arrived but the body did not, so this is worded as a parse failure although
        // nothing was parsed.
        if (failure->head_received)
            return fail(name + " response parse failed: " + error_own_text(*failure));
        return fail(name + " request failed: " +
                    (causes == Causes::Included ? describe_error(*failure) : error_own_text(*failure)));
    }
    const auto& response = std::get<HttpResponse>(answer);
    auto body = parse_json(response.body);
    if (!body.ok())
        return fail(name + " response parse failed: " + body.error());
    // The body is parsed before the status is looked at, so a 502 with an HTML page has already
    // ended as a parse failure. Only an error answer that is JSON gets here, for example "userinfo
    // endpoint returned 401 Unauthorized: {...}".
    if (response.status < 200 || response.status > 299)
        return fail(std::string(endpoint) + " endpoint returned " + std::to_string(response.status) + " " +
                    std::string(reason_phrase(response.status)) + ": " + to_compact_json(*body));
    return body.release_value();
}

// A claim counts when it is a string that is not empty once Unicode white space is trimmed.
std::optional<std::string> claim(const Json& claims, const char* key) {
    auto it = claims.find(key);
    if (it == claims.end() || !it->is_string())
        return std::nullopt;
    auto trimmed = trim_unicode_space(it->get_ref<const std::string&>());
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

Json string_or_null(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

// Claims that are missing, blank or not strings become null, so the page finds the same three keys
// whatever the service sent.
Json profile_from_claims(const Json& claims) {
    if (!claims.is_object())
        return Json{{"name", nullptr}, {"email", nullptr}, {"avatarUrl", nullptr}};
    std::optional<std::string> name = claim(claims, "name");
    // A usable "name" wins. Otherwise "Ada" and "Lovelace" give "Ada Lovelace", one of them alone
    // is used as it is, and with neither the name stays null. A "name" of only spaces counts as
    // missing.
    if (!name) {
        auto given = claim(claims, "given_name");
        auto family = claim(claims, "family_name");
        if (given && family)
            name = *given + " " + *family;
        else
            name = given ? given : family;
    }
    return Json{{"name", string_or_null(name)},
                {"email", string_or_null(claim(claims, "email"))},
                {"avatarUrl", string_or_null(claim(claims, "picture"))}};
}

// Reads each field leniently, so an unexpected answer gives nulls and false rather than an error;
// "raw" carries the whole answer, even when it is not an object.
Json session_info_from(const Json& answer) {
    auto text = [&](const char* key) -> Json {
        if (answer.is_object())
            if (auto it = answer.find(key); it != answer.end() && it->is_string())
                return *it;
        return nullptr;
    };
    // Permission is granted only by a real JSON boolean: "canWrite": "true" as a string, or 1,
    // reads as false.
    auto flag = [&](const char* key) {
        if (answer.is_object())
            if (auto it = answer.find(key); it != answer.end() && it->is_boolean())
                return it->get<bool>();
        return false;
    };
    return Json{{"orgUuid", text("orgUuid")},     {"workspaceUuid", text("workspaceUuid")},
                {"scopeKind", text("scopeKind")}, {"canRead", flag("canRead")},
                {"canWrite", flag("canWrite")},   {"raw", answer}};
}

Result<Json> open_sign_up(const CommandArgs&, CommandContext& context) {
    return open_in_browser(context, site_origin(context.hosts) + "/sign-up");
}

Result<Json> open_help(const CommandArgs&, CommandContext& context) {
    return open_in_browser(context, site_origin(context.hosts));
}

Result<Json> auth_status(const CommandArgs&, CommandContext& context) {
    return first_or_current_status(context.auth, context.credentials).to_json();
}

Result<Json> sign_out(const CommandArgs&, CommandContext& context) {
    // The one-argument overload does the work. When deleting the stored tokens fails, the error is
    // returned only after the cache and profile are emptied and the session has advanced.
    TRY(sign_out(context));
    return Json(nullptr);
}

// Null means the sign-in was started, not completed; the code exchange runs later, when
// handle_deep_link receives the matching redirect.
Result<Json> start_sign_in(const CommandArgs&, CommandContext& context) {
    TRY(start_sign_in(context));
    return Json(nullptr);
}

Result<Json> user_profile(const CommandArgs&, CommandContext& context) {
    // A cached profile is answered without a token check or a request. Sign-out and invalidation
    // empty it, so it cannot be left over from an ended session.
    if (auto cached = context.auth.profile.get())
        return *cached;
    // Noted before the token is obtained, so a sign-out at any later point is noticed. A token
    // refresh does not advance the generation and so does not stop the profile from being cached.
    const uint64_t generation = context.auth.session.generation();
    const AuthConfig config = AuthConfig::load(context.hosts);
    const std::string token = TRY(valid_access_token(context));

    HttpRequest request;
    request.url = config.userinfo_url;
    request.headers = {{"authorization", "Bearer " + token}};
    request.timeout = kSessionRequestTimeout;
    const Json claims = TRY(get_json(context, request, "profile", "userinfo", Causes::LeftOut));
    Json profile = profile_from_claims(claims);
    // The check and the store happen inside one transition, so no sign-out can fall between them.
    // If the generation was 3 at the start and is 4 now, the profile is not cached, though this
    // caller still receives it.
    context.auth.session.transition([&] {
        // A profile fetched for a session that has ended since must not outlive it.
        if (context.auth.session.generation() == generation)
            context.auth.profile.set(profile);
    });
    return profile;
}

Result<Json> whoami(const CommandArgs&, CommandContext& context) {
    HttpRequest request = TRY(authorized_request(context, "GET", "/v1/session"));
    request.timeout = kSessionRequestTimeout;
    return session_info_from(TRY(get_json(context, request, "session", "session", Causes::Included)));
}

}  // namespace tavlo
