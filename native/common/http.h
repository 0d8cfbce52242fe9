#pragma once
// The HTTP transport every native client goes through. One implementation speaks libcurl (in the
// platform layer); tests may substitute their own. A transport object makes a fresh connection per
// call: nothing is pooled between calls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"

namespace tavlo {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class AllowedSchemes { HttpsOnly, HttpAndHttps };

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;           // sent as given; never logged
    std::string body;              // sent when non-empty or when the method carries a body
    std::chrono::seconds timeout{60};  // the whole exchange, connect to last byte
    int max_redirects = 10;
    AllowedSchemes schemes = AllowedSchemes::HttpsOnly;  // for the first URL and every redirect
    std::string user_agent;        // empty: the transport's default
    // Streaming: called with each body chunk as it arrives (in order). Return false to stop reading;
    // the call then ends successfully with what was read. When unset, the body is collected.
    std::function<bool(std::string_view chunk)> on_body_chunk;
    // Called once when the response head is complete, before any body chunk, with its status and
    // headers (names lower-cased).
    std::function<void(int status, const HttpHeaders& headers)> on_head;
    // Upload progress for large bodies (bytes sent, bytes total).
    std::function<void(uint64_t sent, uint64_t total)> on_upload_progress;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;   // of the final response, names lower-cased
    std::string body;      // empty when on_body_chunk consumed it
    std::string final_url;
};

// A transport failure. `head_received` tells whether a response head arrived before it failed,
// which decides between "request failed: " and "response parse failed: " at the API layer.
struct HttpFailure {
    std::string text;                 // the failure with its causes, already joined
    bool head_received = false;
    bool timed_out = false;
    std::string summary;              // the failure's own text without its causes; empty: same as text
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Performs one exchange. Either a response (any status) or a failure.
    virtual std::variant<HttpResponse, HttpFailure> send(const HttpRequest& request) = 0;
};

}  // namespace tavlo
