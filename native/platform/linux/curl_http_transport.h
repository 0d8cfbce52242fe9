#pragma once
// HttpTransport over libcurl: HTTP/1.1, TLS 1.2-1.3 against the compiled root certificates only,
// redirects followed here (not by curl) so the scheme rule and the bearer-token rule apply to every
// hop, proxies from the environment or the desktop, and one fresh connection per call.

#include <chrono>
#include <optional>
#include <string>

#include "common/http.h"

namespace tavlo {

class CurlHttpTransport final : public HttpTransport {
public:
    struct Options {
        std::string trusted_roots_pem;  // empty: the compiled roots
        // Tests: replaces every request's time-out so stalls can be tested without long waits.
        std::optional<std::chrono::milliseconds> timeout_override;
    };

    CurlHttpTransport();
    explicit CurlHttpTransport(Options options);

    std::variant<HttpResponse, HttpFailure> send(const HttpRequest& request) override;

private:
    Options m_options;
};

}  // namespace tavlo
