#include "auth/deep_link.h"

#include <optional>
#include <string>
#include <vector>

#include "auth/auth_state.h"
#include "auth/sign_in.h"
#include "common/crypto.h"
#include "common/json.h"
#include "common/url.h"
#include "contract/app_handle.h"
#include "contract/executor.h"

namespace tavlo {

namespace {

struct CallbackParameters {
    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> error;
};

// The three keys of the redirect; the last of repeated keys wins, an empty value counts as present.
CallbackParameters read_callback(const Url& url) {
    CallbackParameters parameters;
    for (auto& [key, value] : url.query_pairs()) {
        if (key == "code")
            parameters.code = std::move(value);
        else if (key == "state")
            parameters.state = std::move(value);
        else if (key == "error")
            parameters.error = std::move(value);
    }
    return parameters;
}

bool state_matches(const std::optional<std::string>& returned, const PendingSignIn& pending) {
    return returned && constant_time_equal(*returned, pending.state);
}

void emit_error(CommandContext& context, const std::string& message) {
    (void)context.app.emit("auth:error", Json(message));
}

}  // namespace

void handle_open_urls(CommandContext& context, std::string_view json_array) {
    auto payload = parse_json(json_array);
    if (!payload.ok() || !payload->is_array())
        return;
    std::vector<std::string> urls;
    for (const auto& element : *payload) {
        if (!element.is_string())
            return;
        auto url = parse_url(element.get_ref<const std::string&>());
        if (!url.ok())
            return;
        urls.push_back(url->serialize());
    }
    for (const auto& url : urls)
        handle_deep_link(context, url);
}

void handle_deep_link(CommandContext& context, std::string_view url_text) {
    auto url = parse_url(url_text);
    if (!url.ok() || url->scheme != "tavlo" || url->host != std::optional<std::string>("auth"))
        return;
    const CallbackParameters callback = read_callback(*url);

    // Any web page can send the browser to a tavlo:// link. With no sign-in pending it is ignored;
    // while one is pending, only a redirect carrying its state can end it or decline it, and a stray
    // one at most reports itself without disturbing the sign-in the user started.
    const std::optional<PendingSignIn> pending = context.auth.pending.get();
    if (!pending)
        return;
    if (callback.error) {
        if (state_matches(callback.state, *pending))
            emit_error(context, "sign-in was declined: " + *callback.error);
        return;
    }
    if (!callback.code || !callback.state) {
        emit_error(context, "sign-in callback was missing code or state");
        return;
    }

    // Take the pending sign-in only when the state matches, so one redirect wins and a stray one
    // leaves the genuine sign-in waiting.
    enum class Take { Taken, Mismatch, Gone };
    std::string verifier;
    uint64_t generation = 0;
    const Take taken = context.auth.pending.with_locked([&](std::optional<PendingSignIn>& current) {
        if (!current)
            return Take::Gone;
        if (!state_matches(callback.state, *current))
            return Take::Mismatch;
        verifier = std::move(current->verifier);
        current.reset();
        generation = context.auth.session.generation();
        return Take::Taken;
    });
    switch (taken) {
    case Take::Gone:
        return;
    case Take::Mismatch:
        emit_error(context, "sign-in callback failed a security check (state mismatch)");
        return;
    case Take::Taken:
        context.executor.spawn([context, code = *callback.code, verifier = std::move(verifier), generation]() mutable {
            handle_callback(context, std::move(code), std::move(verifier), generation);
        });
        return;
    }
}

}  // namespace tavlo
