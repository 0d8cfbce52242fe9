// libFuzzer target for the page's asset resolution: every path the web view asks for (whatever a page,
// a link or a hostile redirect put in it) must be answered from the table only, by an entry whose
// stream decodes, with its exact bytes, and with a content-security policy on HTML and nowhere else.
//
// Input layout: the request path; when the input holds a line feed, the text after the first one is
// used as the configured policy instead of the usual one.

#include <brotli/encode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/assets.h"

namespace {

using namespace tavlo;

constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";

// A small page as the generator would embed it: sorted keys, one of them a damaged stream that must
// never be answered.
struct FixtureFile {
    std::string_view key;
    std::string_view bytes;
};
constexpr FixtureFile kFiles[] = {
    {"/about.html", "<!doctype html><title>About</title><p>Tavlo \xE2\x80\x94 notes</p>"},
    {"/assets/index-3f9a.js", "import{a}from\"./vendor-77c1.js\";a(document.getElementById(\"root\"));"},
    {"/assets/index-9c2e.css", "body{margin:0;font-family:system-ui}"},
    {"/assets/logo.png", std::string_view("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01", 24)},
    {"/assets/vendor-77c1.js", "export const a=e=>e&&e.append(\"ready\");"},
    {"/docs/index.html", "<!doctype html><title>Docs</title><h1>Docs</h1>"},
    {"/index.html",
     "<!doctype html><html><head><script>document.documentElement.dataset.theme="
     "localStorage.theme||\"light\"</script><script type=\"module\" src=\"/assets/index-3f9a.js\"></script>"
     "</head><body><div id=\"root\"></div></body></html>"},
    {"/notes/first draft.html", "<!doctype html><title>Draft</title>"},
    {"/robots.txt", "User-agent: *\nDisallow: /\n"},
};
constexpr std::string_view kDamagedKey = "/assets/damaged.js";

const std::string_view kGlobalHashes[] = {"'sha256-bW9kdWxlLWhhc2gtb2YtdGhlLWVudHJ5LXNjcmlwdA=='"};
const std::string_view kIndexHashes[] = {"'sha256-dGhlbWUtc2NyaXB0LWhhc2gtb2YtdGhlLWluZGV4AAA='"};
const PageScriptHashes kPageHashes[] = {{"/index.html", kIndexHashes}};

std::vector<uint8_t> compress(std::string_view bytes) {
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
    size_t size = out.size();
    if (!BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                               &size, out.data()))
        std::abort();
    out.resize(size);
    return out;
}

struct Fixture {
    std::vector<std::vector<uint8_t>> streams;
    std::vector<CompressedAsset> entries;
    std::map<std::string, std::string, std::less<>> files;

    Fixture() {
        for (const auto& file : kFiles)
            files.emplace(file.key, file.bytes);
        for (const auto& [key, bytes] : files)
            streams.push_back(compress(bytes));
        // Half a stream: the decoder reports it as truncated.
        auto damaged = compress("export default 1;export default 2;export default 3;");
        damaged.resize(damaged.size() / 2);
        streams.push_back(std::move(damaged));

        size_t at = 0;
        for (const auto& [key, bytes] : files)
            entries.push_back({key, streams[at++]});
        entries.push_back({kDamagedKey, streams.back()});
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    }

    AssetTable table() const { return AssetTable({entries, kGlobalHashes, kPageHashes}); }
};

const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void check(bool property) {
    if (!property)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view path = input;
    std::string_view policy = kPolicy;
    const bool own_policy = input.find('\n') != std::string_view::npos;
    if (own_policy) {
        path = input.substr(0, input.find('\n'));
        policy = input.substr(input.find('\n') + 1);
    }

    const Fixture& files = fixture();
    const AssetTable table = files.table();
    auto served = serve_asset_request(table, path, policy);

    // "/index.html" is in the table, so every path gets an answer (unknown routes get the page).
    check(served.has_value());
    // Only a table entry answers, never the damaged one, and with exactly the bytes it was built from
    // (the fixture's HTML is valid UTF-8, so the replacement of bad sequences leaves it alone).
    auto file = files.files.find(served->key);
    check(file != files.files.end());
    check(served->bytes == file->second);

    // The policy goes with HTML and nothing else, and carries every hash the page's scripts need.
    const bool html = ends_with(served->key, ".html");
    check(served->content_security_policy.has_value() == html);
    check((served->content_type == "text/html") == html);
    if (html && !own_policy) {
        for (const auto& hash : table.hashes_for(served->key))
            check(served->content_security_policy->find(hash) != std::string::npos);
    }
    return 0;
}
