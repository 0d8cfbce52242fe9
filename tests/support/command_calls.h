#pragma once
// Helpers for tests that call commands by their table name and look at the request they sent.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/http.h"
#include "shell/command_table.h"
#include "support/fakes.h"

namespace tavlo::testing {

inline constexpr std::string_view kApiBase = "https://127.0.0.1:9";

inline Result<Json> call_command(TestContext& test, std::string_view name, Json args) {
    const CommandSpec* spec = find_command(name);
    if (!spec)
        return fail("no command " + std::string(name));
    return spec->handler(CommandArgs(std::string(name), std::move(args)), test.context);
}

// The URL without the API base: the path and, for GETs, the query string.
inline std::string path_and_query(const HttpRequest& request) {
    std::string url = request.url;
    if (url.rfind(kApiBase, 0) == 0)
        return url.substr(kApiBase.size());
    return url;
}

inline std::string header(const HttpRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        std::string lower = key;
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == name)
            return value;
    }
    return {};
}

// A body served in the given pieces, as a streaming transport delivers it, then `ending`.
inline std::function<ScriptedTransport::Answer(const HttpRequest&)> serve_chunks(
    int status, std::vector<std::string> chunks, std::optional<HttpFailure> ending = std::nullopt) {
    return [status, chunks = std::move(chunks), ending](const HttpRequest& request) -> ScriptedTransport::Answer {
        if (request.on_head)
            request.on_head(status, {});
        for (const auto& chunk : chunks) {
            if (request.on_body_chunk && !request.on_body_chunk(chunk))
                break;
        }
        if (ending)
            return *ending;
        return HttpResponse{status, {}, "", request.url};
    };
}

}  // namespace tavlo::testing
