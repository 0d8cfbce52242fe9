// What a cited web page is about: its title, description and site name from its own HTML, or a note
// for the user when there is nothing to show. The page is fetched directly (no service, no token) and
// every outcome is cached for the life of the process.

#include <algorithm>

#include "api/link_preview_cache.h"
#include "api/link_preview_html.h"
#include "api/transfer_commands.h"
#include "common/http.h"
#include "common/service_hosts.h"
#include "common/url.h"

namespace tavlo {

namespace {

constexpr std::chrono::seconds kPreviewTimeout{8};
// Enough bytes past the searched part to finish the character it may cut (U+FFFD stands in for
// broken bytes, so decoded text is never shorter than the bytes it came from).
constexpr size_t kPreviewReadBytes = kPreviewHtmlBytes + 3;

constexpr std::string_view kUnreachableNote = "This site could not be reached for a preview.";
constexpr std::string_view kNoMetadataNote = "This page publishes no preview information.";

std::string preview_host(std::string_view url_text) {
    auto url = parse_url(url_text);
    if (!url.ok() || !url->host)
        return {};
    std::string_view host = *url->host;
    while (host.starts_with("www."))
        host.remove_prefix(4);
    return std::string(host);
}

bool is_success(int status) { return status >= 200 && status <= 299; }

Json optional_text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// Fetches the page and fills title, description, site name and note.
Json fetch_preview(CommandContext& context, const std::string& url) {
    Json preview = {{"url", url},   {"host", preview_host(url)}, {"title", nullptr}, {"description", nullptr},
                    {"site_name", nullptr}, {"note", nullptr}};

    // Only web pages are fetched (the transport holds redirects to the same rule); any other address
    // is as unreachable as a dead host.
    if (auto parsed = parse_url(url); !parsed.ok() || (parsed->scheme != "http" && parsed->scheme != "https")) {
        preview["note"] = kUnreachableNote;
        return preview;
    }

    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = kPreviewTimeout;
    request.schemes = AllowedSchemes::HttpAndHttps;
    request.user_agent = "Mozilla/5.0 (compatible; TavloBot/1.0; +https://" + context.hosts.site_host + ")";
    int status = 0;
    std::string body;
    request.on_head = [&](int s, const HttpHeaders&) { status = s; };
    request.on_body_chunk = [&](std::string_view chunk) {
        if (!is_success(status))
            return false;  // an error page is not read
        body.append(chunk.substr(0, kPreviewReadBytes - std::min(body.size(), kPreviewReadBytes)));
        return body.size() < kPreviewReadBytes;
    };

    auto outcome = context.http.send(request);
    if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
        if (!failure->head_received) {
            preview["note"] = kUnreachableNote;
            return preview;
        }
        // The body broke off, or the time ran out, while it was read: the page counts as empty.
        body.clear();
    } else {
        status = std::get<HttpResponse>(outcome).status;
    }
    if (status != 0 && !is_success(status)) {
        preview["note"] = "The site responded " + std::to_string(status) + ".";
        return preview;
    }

    auto fields = extract_preview_fields(body);
    preview["title"] = optional_text(fields.title);
    preview["description"] = optional_text(fields.description);
    preview["site_name"] = optional_text(fields.site_name);
    if (!fields.title && !fields.description)
        preview["note"] = kNoMetadataNote;
    return preview;
}

}  // namespace

Result<Json> link_preview(const CommandArgs& args, CommandContext& context) {
    auto url = TRY(args.string("url"));
    auto& cache = LinkPreviewCache::shared();
    if (auto cached = cache.find(url))
        return std::move(*cached);
    Json preview = fetch_preview(context, url);
    cache.store(url, preview);
    return preview;
}

}  // namespace tavlo
