/*
 * Uploads and downloads whole objects held in memory, building both requests from one shared
 * shape. A transport failure and an answer with a bad status are told apart, and either becomes a
 * single error text; a transport failure's text has its URLs redacted first, because the link
 * itself grants access.
 */
#include "api/object_store.h"

#include <optional>

#include "api/api_client.h"
#include "common/http.h"
#include "common/url.h"

namespace tavlo {

namespace {

std::string status_text(int status) { return std::to_string(status) + " " + std::string(reason_phrase(status)); }

bool is_success(int status) { return status >= 200 && status <= 299; }

HttpRequest object_request(std::string method, const std::string& url) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = url;
    request.timeout = kObjectTransferTimeout;
    request.schemes = AllowedSchemes::HttpAndHttps;
    return request;
}

}  // namespace

// `bytes` is taken by value and moved into the request, so a caller that moves its buffer in
// avoids a second copy of a large file.
Result<void> put_object(CommandContext& context, const std::string& url, std::string_view content_type,
                        std::string bytes) {
    HttpRequest request = object_request("PUT", url);
    request.headers = {{"content-type", std::string(content_type)}};
    request.body = std::move(bytes);
    // The store's answer body says nothing the upload needs.
    request.on_body_chunk = [](std::string_view) { return false; };
    auto outcome = context.http.send(request);
    if (auto* failure = std::get_if<HttpFailure>(&outcome))
        return fail("Upload failed: " + redact_urls(failure->text));
    const auto& response = std::get<HttpResponse>(outcome);
    if (!is_success(response.status))
        return fail("S3 rejected the upload (" + status_text(response.status) + ")");
    return {};
}

Result<std::string> get_object(CommandContext& context, const std::string& url) {
    HttpRequest request = object_request("GET", url);
    // Stays empty until the response head arrives, which lets the code below tell a refusal from a
    // transfer that broke before any answer.
    std::optional<int> status;
    std::string body;
    request.on_head = [&](int s, const HttpHeaders&) { status = s; };
    request.on_body_chunk = [&](std::string_view chunk) {
        if (status && !is_success(*status))
            return false;  // a refusal's body is not read
        body.append(chunk);
        return true;
    };
    auto outcome = context.http.send(request);
    if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
        // A refusal whose transfer also failed is reported by its status, which says more than the
        // transport's cause.
        if (status && !is_success(*status))
            return fail("Download failed (" + status_text(*status) + ")");
        return fail("Download failed: " + redact_urls(failure->text));
    }
    const auto& response = std::get<HttpResponse>(outcome);
    if (!is_success(response.status))
        return fail("Download failed (" + status_text(response.status) + ")");
    return body;
}

}  // namespace tavlo
