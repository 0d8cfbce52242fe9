#include "platform/linux/curl_http_transport.h"

#include <memory>

#include "common/url.h"
#include "platform/linux/curl_library.h"
#include "platform/linux/proxy_settings.h"
#include "platform/linux/trusted_roots.h"

namespace tavlo {

namespace {

struct EasyDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* handle) const { curl->easy_cleanup(handle); }
};
struct HeaderListDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
struct CurlUrlDeleter {
    const CurlLibrary* curl;
    void operator()(CURLU* url) const { curl->url_cleanup(url); }
};
struct CurlStringDeleter {
    const CurlLibrary* curl;
    void operator()(char* text) const { curl->free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// Header lines arrive with their CR LF, so line ends are stripped at the back along with blanks.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Returns the first match. `lower_name` must already be in lower case, since only the stored name
// is converted.
std::optional<std::string> header_value(const HttpHeaders& headers, std::string_view lower_name) {
    for (const auto& [name, value] : headers)
        if (ascii_lowercase(name) == lower_name)
            return value;
    return std::nullopt;
}

void remove_header(HttpHeaders& headers, std::string_view lower_name) {
    std::erase_if(headers, [&](const auto& h) { return ascii_lowercase(h.first) == lower_name; });
}

bool is_redirect_status(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port of a URL as curl reads it, for the scheme rule and origin comparisons.
struct UrlParts {
    std::string url;  // normalised by curl
    std::string scheme;
    std::string origin;
};

std::optional<UrlParts> url_parts(const CurlLibrary& curl, CURLU* handle) {
    char* text = nullptr;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl.url_get(handle, CURLUPART_URL, &text, 0) != CURLUE_OK)
        return std::nullopt;
    CurlString text_owner(text, {&curl});
    if (curl.url_get(handle, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return std::nullopt;
    CurlString scheme_owner(scheme, {&curl});
    UrlParts parts{text, ascii_lowercase(scheme), ""};
    std::string host_text;
    if (curl.url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        host_text = ascii_lowercase(host);
        curl.free(host);
    }
    std::string port_text;
    if (curl.url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        port_text = port;
        curl.free(port);
    }
    parts.origin = parts.scheme + "://" + host_text + ":" + port_text;
    return parts;
}

std::optional<UrlParts> parse_absolute(const CurlLibrary& curl, const std::string& url) {
    CurlUrl handle(curl.url(), {&curl});
    if (curl.url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return url_parts(curl, handle.get());
}

std::optional<UrlParts> resolve_location(const CurlLibrary& curl, const std::string& base, const std::string& location) {
    CurlUrl handle(curl.url(), {&curl});
    if (curl.url_set(handle.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl.url_set(handle.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return url_parts(curl, handle.get());
}

bool scheme_allowed(const std::string& scheme, AllowedSchemes allowed) {
    return scheme == "https" || (scheme == "http" && allowed == AllowedSchemes::HttpAndHttps);
}

// What the curl callbacks of one hop share.
struct Exchange {
    const HttpRequest& request;
    int status = 0;
    HttpHeaders headers;       // of the latest head, names lower-cased
    bool redirecting = false;  // this hop answered a redirect: the next hop follows it
    bool final_head = false;   // the caller's response head arrived
    bool stopped_by_caller = false;
    bool callback_failed = false;
    std::string body;
    // -1 cannot be a real count, so the first report gets through even when nothing has been sent
    // yet.
    curl_off_t last_sent = -1;
    curl_off_t last_total = -1;
};

// curl calls this once per header line, including the status line and the blank line that ends a
// head. A status line resets the state, so after interim answers only the latest head remains; the
// blank line decides what the head was: interim, redirect or final.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    std::string_view line = trim(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        exchange.headers.clear();
        exchange.redirecting = false;
        size_t space = line.find(' ');
        exchange.status = 0;
        // For "HTTP/1.1 200 OK" the space is at 8, so positions 9 to 11 are read and the status
        // grows 2, 20, 200. With no space the status stays 0.
        for (size_t i = space + 1; space != std::string_view::npos && i < line.size() && i < space + 4; ++i)
            exchange.status = exchange.status * 10 + (line[i] - '0');
        return length;
    }
    if (line.empty()) {
        if (exchange.status >= 100 && exchange.status < 200)
            return length;  // an interim head (100 Continue); the real one follows
        // A redirect status without a Location header cannot be followed and is passed to the
        // caller as a normal response.
        if (is_redirect_status(exchange.status) && header_value(exchange.headers, "location")) {
            exchange.redirecting = true;
            return length;
        }
        exchange.final_head = true;
        if (exchange.request.on_head) {
            // An exception must not unwind through curl's C code; it is turned into a flag, and
            // returning 0 aborts the transfer.
            try {
                exchange.request.on_head(exchange.status, exchange.headers);
            } catch (...) {
                exchange.callback_failed = true;
                return 0;
            }
        }
        return length;
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos)
        exchange.headers.emplace_back(ascii_lowercase(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    if (exchange.redirecting || !exchange.final_head)
        return length;  // the body of a redirect answer is of no interest
    if (!exchange.request.on_body_chunk) {
        exchange.body.append(data, length);
        return length;
    }
    try {
        if (exchange.request.on_body_chunk(std::string_view(data, length)))
            return length;
        // send treats this stop as success, although curl reports a write error for it.
        exchange.stopped_by_caller = true;
    } catch (...) {
        exchange.callback_failed = true;
    }
    return 0;  // anything but `length` ends the transfer
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t upload_total, curl_off_t uploaded) {
    auto& exchange = *static_cast<Exchange*>(user);
    // curl calls repeatedly, also with an unknown total of 0; only a changed pair of numbers is
    // reported.
    if (upload_total > 0 && (uploaded != exchange.last_sent || upload_total != exchange.last_total)) {
        exchange.last_sent = uploaded;
        exchange.last_total = upload_total;
        try {
            exchange.request.on_upload_progress(static_cast<uint64_t>(uploaded), static_cast<uint64_t>(upload_total));
        } catch (...) {
            exchange.callback_failed = true;
            return 1;
        }
    }
    return 0;
}

// The description of a failure after the response head: one text, since the API layer shows it
// without causes.
std::string body_failure_text(const CurlLibrary& curl, CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "timed out reading the response body";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "the connection closed before the whole response body arrived";
    default:
        return std::string("error reading the response body (") + curl.easy_strerror(code) + ")";
    }
}

// The full text carries the cause; the last field repeats the message without it.
HttpFailure sending_failure(const std::string& url, std::string cause, bool timed_out = false) {
    // Texts reach the page: never let a query (pre-signed signatures) or userinfo through.
    const std::string summary = "error sending request for url (" + url + ")";
    return HttpFailure{redact_urls(summary + ": " + cause), false, timed_out, redact_urls(summary)};
}

// Body and headers are borrowed from send, which waits for perform to return, so neither is
// copied.
struct Hop {
    std::string url;
    std::string scheme;
    std::string method;
    const std::string* body;
    const HttpHeaders* headers;
    std::chrono::milliseconds timeout;
};

CURLcode perform(const CurlLibrary& curl, const Hop& hop, const HttpRequest& request, std::string_view roots, Exchange& exchange,
                 std::string& error_text) {
    EasyHandle easy(curl.easy_init(), {&curl});
    if (!easy) {
        error_text = "could not create an HTTP client";
        return CURLE_FAILED_INIT;
    }
    CURL* h = easy.get();
    char error_buffer[CURL_ERROR_SIZE] = {};
    const char* protocols = request.schemes == AllowedSchemes::HttpsOnly ? "https" : "http,https";

    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl.easy_setopt(h, CURLOPT_URL, hop.url.c_str());
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // followed in send(), hop by hop
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl.easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl.easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Only the compiled roots: clearing the file and folder keeps Debian's system store out.
    curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
    curl.easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl.easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl.easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    curl.easy_setopt(h, CURLOPT_PROXY_CAINFO, nullptr);
    curl.easy_setopt(h, CURLOPT_PROXY_CAPATH, nullptr);
    curl.easy_setopt(h, CURLOPT_PROXY_CAINFO_BLOB, &blob);
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, hop.timeout.count())));

    ProxyChoice proxy = choose_proxy(hop.url, hop.scheme);
    curl.easy_setopt(h, CURLOPT_PROXY, proxy.proxy.c_str());  // "" = direct; curl reads no variable itself
    curl.easy_setopt(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    const bool carries_body = !hop.body->empty() || hop.method == "POST" || hop.method == "PUT" || hop.method == "PATCH";
    if (hop.method == "GET" && !carries_body) {
        curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD") {
        curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (carries_body) {
            curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
            curl.easy_setopt(h, CURLOPT_POSTFIELDS, hop.body->data());
        }
        if (hop.method != "POST")
            curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    }

    curl_slist* list = nullptr;
    auto append = [&](const std::string& line) {
        if (curl_slist* grown = curl.slist_append(list, line.c_str()))
            list = grown;
    };
    for (const auto& [name, value] : *hop.headers)
        append(name + ": " + value);
    if (carries_body && !header_value(*hop.headers, "content-type"))
        append("Content-Type:");  // no form type unless the caller says so
    append("Expect:");            // send large bodies at once instead of waiting for 100 Continue
    HeaderList headers(list, {&curl});
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (!request.user_agent.empty())
        curl.easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());

    curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    if (request.on_upload_progress) {
        curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl.easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
        curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    CURLcode code = curl.easy_perform(h);
    if (code != CURLE_OK)
        error_text = error_buffer[0] ? std::string(trim(error_buffer)) : curl.easy_strerror(code);
    return code;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() : CurlHttpTransport(Options{}) {}

CurlHttpTransport::CurlHttpTransport(Options options) : m_options(std::move(options)) {}

std::variant<HttpResponse, HttpFailure> CurlHttpTransport::send(const HttpRequest& request) {
    // Loaded by the first call, on its worker (see curl_library.h).
    auto loaded = curl_library();
    if (!loaded.ok())
        return sending_failure(request.url, loaded.error());
    const CurlLibrary& curl = **loaded;
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds timeout = m_options.timeout_override.value_or(request.timeout);
    const auto deadline = Clock::now() + timeout;
    const std::string_view roots =
        m_options.trusted_roots_pem.empty() ? compiled_trusted_roots() : std::string_view(m_options.trusted_roots_pem);

    auto first = parse_absolute(curl, request.url);
    if (!first)
        return sending_failure(request.url, "invalid URL");
    if (!scheme_allowed(first->scheme, request.schemes))
        return sending_failure(request.url, "URL scheme is not allowed");

    UrlParts current = *first;
    std::string method = request.method;
    // The body is sent from the caller's buffer (uploads can be large); a redirect that turns the
    // request into a GET switches to an empty one instead of copying.
    static const std::string kNoBody;
    const std::string* body = &request.body;
    HttpHeaders headers = request.headers;
    for (int redirects = 0;; ++redirects) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            return sending_failure(current.url, "operation timed out", true);

        Exchange exchange{request};
        std::string error_text;
        Hop hop{current.url, current.scheme, method, body, &headers, remaining};
        CURLcode code = perform(curl, hop, request, roots, exchange, error_text);
        if (exchange.stopped_by_caller)
            code = CURLE_OK;
        if (exchange.callback_failed)
            return HttpFailure{"a response handler failed", exchange.final_head, false};
        if (code != CURLE_OK) {
            if (exchange.final_head)
                return HttpFailure{body_failure_text(curl, code), true, code == CURLE_OPERATION_TIMEDOUT};
            return sending_failure(current.url, error_text, code == CURLE_OPERATION_TIMEDOUT);
        }
        if (!exchange.redirecting)
            return HttpResponse{exchange.status, std::move(exchange.headers), std::move(exchange.body), current.url};

        const std::string follow_failure = "error following redirect for url (" + current.url + "): ";
        if (redirects >= request.max_redirects)
            return HttpFailure{redact_urls(follow_failure + "too many redirects"), false, false};
        auto next = resolve_location(curl, current.url, *header_value(exchange.headers, "location"));
        if (!next)
            return HttpFailure{redact_urls(follow_failure + "invalid redirect location"), false, false};
        if (!scheme_allowed(next->scheme, request.schemes))
            return HttpFailure{redact_urls(follow_failure + "redirect to a URL scheme that is not allowed"), false, false};
        // The bearer token belongs to the first origin only; once dropped it stays dropped.
        if (next->origin != first->origin)
            remove_header(headers, "authorization");
        // Browsers' rule: 303, and 301/302 after a POST, continue as a GET without the body.
        if ((exchange.status == 303 && method != "HEAD") ||
            ((exchange.status == 301 || exchange.status == 302) && method == "POST")) {
            method = "GET";
            body = &kNoBody;
            remove_header(headers, "content-type");
        }
        current = *next;
    }
}

}  // namespace tavlo
