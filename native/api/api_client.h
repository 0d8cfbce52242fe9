#pragma once
// The two authenticated calls through which every service command goes. Each makes its own client,
// sends the bearer token of valid_access_token, and answers the service's JSON or one error text:
//   "request failed: " + cause           no response (connection failure, time-out)
//   "response parse failed: " + cause    the body is not JSON
//   <path> " returned " <status> <reason> ": " <compact JSON body>   status outside 2xx

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/form_encoding.h"
#include "common/http.h"
#include "common/json.h"
#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

// The time-out of every service call that names no other, for the whole exchange.
inline constexpr std::chrono::seconds kDefaultApiTimeout{60};

// POST of `body` as JSON to the API base followed by `path`; 204 answers null without reading the body.
Result<Json> api_post_with_timeout(CommandContext& context, std::string_view path, const Json& body,
                                   std::chrono::seconds timeout);
Result<Json> api_post(CommandContext& context, std::string_view path, const Json& body);
// GET with the pairs appended in form encoding; a fixed 60-second time-out; no special case for 204.
Result<Json> api_get(CommandContext& context, std::string_view path, const QueryPairs& query);

// The authenticated request for a path (URL, bearer header, https only) without sending it, for the
// callers that need to read the body themselves (event streams).
Result<HttpRequest> authorized_request(CommandContext& context, std::string method, std::string_view path);

// The standard reason phrase of an HTTP status, "<unknown status code>" for codes it does not know.
std::string_view reason_phrase(int status);

}  // namespace tavlo
