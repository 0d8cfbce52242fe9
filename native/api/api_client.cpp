/*
 * Turns a path plus a JSON body or query pairs into one authenticated HTTP exchange, and its
 * outcome into either a JSON value or a single error text. GET and POST take the same route: build
 * the request with the bearer token, add what the method needs, then pass it to one shared
 * function that sends it and reads the answer. This code keeps no state between calls; settings,
 * token and transport are reached through the command context. The status table at the end words
 * the error texts here and in the streamed calls.
 */
#include "api/api_client.h"

#include <optional>

#include "auth/access_token.h"
#include "auth/auth_config.h"
#include "common/describe_error.h"

namespace tavlo {

namespace {

enum class Method { Get, Post };

// Steps 5 to 9 of a call: the order decides which text a failure gets, so the body is parsed before
// the status is looked at.
Result<Json> answer_of(std::string_view path, Method method, HttpRequest& request, HttpTransport& http) {
    // Filled when the response head arrives, so the status is known even if the body then fails
    // and there is no HttpResponse to ask.
    std::optional<int> head_status;
    // The callback refers to a local variable, so the request must not be sent again once this
    // function has returned.
    request.on_head = [&head_status](int status, const HttpHeaders&) { head_status = status; };
    auto outcome = http.send(request);

    if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
        if (!failure->head_received)
            return fail("request failed: " + describe_error(*failure));
        if (method == Method::Post && head_status == 204)
            return Json(nullptr);  // the body of a 204 is never read, so its failure does not count
        return fail("response parse failed: " + describe_error(*failure));
    }
    auto& response = std::get<HttpResponse>(outcome);
    // Only a POST takes this way out; a GET answered with 204 goes on to the parser, where an
    // empty body is not JSON and becomes a parse failure.
    if (method == Method::Post && response.status == 204)
        return Json(nullptr);
    // A 502 carrying an HTML page therefore ends as "response parse failed", without its status.
    auto parsed = parse_json(response.body);
    if (!parsed)
        return fail("response parse failed: " + parsed.error());
    if (response.status >= 200 && response.status <= 299)
        return parsed.release_value();
    // For example, a 404 for /v1/items with the body {"error": "gone"} gives: /v1/items returned
    // 404 Not Found: {"error":"gone"}.
    std::string text(path);
    text.append(" returned ").append(std::to_string(response.status)).append(" ");
    text.append(reason_phrase(response.status)).append(": ").append(to_compact_json(*parsed));
    return fail(std::move(text));
}

}  // namespace

Result<HttpRequest> authorized_request(CommandContext& context, std::string method, std::string_view path) {
    AuthConfig config = AuthConfig::load(context.hosts);
    // A token error ends the call here, before the request is built.
    std::string token = TRY(valid_access_token(context));
    HttpRequest request;
    request.method = std::move(method);
    // The two parts are simply joined and no slash is added, so the path brings its own, as in
    // /v1/documents/url.
    request.url = config.api_base + std::string(path);
    request.headers = {{"authorization", "Bearer " + token}};
    request.schemes = AllowedSchemes::HttpsOnly;
    // Only a default: callers may replace it before sending, while a GET keeps it.
    request.timeout = kDefaultApiTimeout;
    return request;
}

Result<Json> api_post_with_timeout(CommandContext& context, std::string_view path, const Json& body,
                                   std::chrono::seconds timeout) {
    HttpRequest request = TRY(authorized_request(context, "POST", path));
    request.headers.emplace_back("content-type", "application/json");
    request.body = to_compact_json(body);
    request.timeout = timeout;
    return answer_of(path, Method::Post, request, context.http);
}

Result<Json> api_post(CommandContext& context, std::string_view path, const Json& body) {
    return api_post_with_timeout(context, path, body, kDefaultApiTimeout);
}

Result<Json> api_get(CommandContext& context, std::string_view path, const QueryPairs& query) {
    HttpRequest request = TRY(authorized_request(context, "GET", path));
    // Without pairs the URL gets no trailing question mark. Error texts use the path argument, not
    // this URL, so they do not quote the query.
    if (!query.empty())
        request.url.append("?").append(form_encode(query));
    return answer_of(path, Method::Get, request, context.http);
}

// The views point to string literals, so callers may keep them for the life of the program.
std::string_view reason_phrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "<unknown status code>";
    }
}

}  // namespace tavlo
