#pragma once
// The page compiled into the executable: Brotli-compressed files keyed by path ("/index.html",
// "/assets/...") with the content-security hashes of the scripts the page runs. The table itself is
// generated at build time (tools/embed_assets.cpp) into the tavlo_page_assets library.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo {

struct CompressedAsset {
    std::string_view key;               // "/index.html"
    std::span<const uint8_t> brotli;    // one complete Brotli stream of the whole file
};

struct PageScriptHashes {
    std::string_view key;                      // the HTML page's key
    std::span<const std::string_view> hashes;  // "'sha256-...'" of its inline scripts
};

// What the generator emits: plain static data, entries sorted by key.
struct AssetTableData {
    std::span<const CompressedAsset> entries;
    std::span<const std::string_view> global_hashes;  // "'sha256-...'" of the script module(s)
    std::span<const PageScriptHashes> page_hashes;
};

class AssetTable {
public:
    explicit AssetTable(AssetTableData data) : m_data(data) {}

    // The decoded bytes of the entry, or nothing when there is no such key or its stream is damaged.
    // Decoded afresh on every call.
    std::optional<std::string> get(std::string_view key) const;

    // Every key with its stored (compressed) bytes.
    std::span<const CompressedAsset> entries() const { return m_data.entries; }

    // The global hashes followed by the page's own (only the global ones for a key with no entry).
    std::vector<std::string> hashes_for(std::string_view key) const;

private:
    const CompressedAsset* find(std::string_view key) const;

    AssetTableData m_data;
};

struct ServedAsset {
    std::string key;           // the table key that answered, e.g. "/index.html"
    std::string bytes;         // decoded file (HTML: invalid UTF-8 replaced)
    std::string content_type;  // "text/html", "text/javascript", "text/css", "image/png", ...
    std::optional<std::string> content_security_policy;  // only for HTML
    // Files under "/assets/" are named after their content by the build, so they never change under
    // their name and WebKit may keep them for the page's life: a module a preload fetched is then not
    // fetched again by the module loader. Everything else (the HTML pages) is asked for afresh.
    std::string cache_control;
};

// Answers a web-view request path ("/", "", "/assets/x.js/", "/about" ...): percent-decodes it, tries
// the key, then key + ".html", key + "/index.html", then "/index.html". `csp` is the configured
// policy; HTML answers get it with the global and page hashes appended to "script-src".
std::optional<ServedAsset> serve_asset_request(const AssetTable& table, std::string_view path,
                                               std::string_view csp);

// The start page `path` as a document handed to the web view with its first load: the HTML of
// serve_asset_request with the policy it would be served with placed in a <meta> element opening its
// <head>, since such a load carries no response headers. Nothing when the path answers no HTML page
// or the page has no <head>.
std::optional<std::string> start_document(const AssetTable& table, std::string_view path, std::string_view csp);

// The policy with `hashes` appended to its "script-src" directive ("'self'" made sure of).
std::string policy_with_script_hashes(std::string_view csp, std::span<const std::string> hashes);

// PNG by its signature, otherwise by the key's extension.
std::string content_type_for(std::string_view key, std::string_view bytes);

// The application's page (the generated tavlo_page_assets library defines it; only the application
// and the asset tests link that library).
AssetTableData page_assets();

}  // namespace tavlo
