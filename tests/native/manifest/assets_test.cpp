#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <filesystem>

#include "fixture_assets.h"
#include "manifest/build_settings.h"
#include "manifest/assets.h"
#include "manifest/config.h"

namespace tavlo {
#ifdef TAVLO_PAGE_DIST
AssetTableData page_assets();
#endif
}  // namespace tavlo

namespace tavlo::testing {
namespace {

const std::string kDist = TAVLO_FIXTURE_DIST;

std::string csp_hash(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char encoded[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(encoded, sizeof encoded, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(encoded) + "'";
}

// The text of the first script element without a src attribute.
std::string inline_script_of(const std::string& html) {
    for (size_t open = html.find("<script"); open != std::string::npos; open = html.find("<script", open + 1)) {
        auto tag_end = html.find('>', open);
        if (html.substr(open, tag_end - open).find("src=") != std::string::npos)
            continue;
        auto close = html.find("</script>", tag_end);
        return html.substr(tag_end + 1, close - tag_end - 1);
    }
    ADD_FAILURE() << "no inline script";
    return {};
}

std::vector<uint8_t> brotli(std::string_view bytes) {
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
    size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(),
                                      reinterpret_cast<const uint8_t*>(bytes.data()), &size, out.data()));
    out.resize(size);
    return out;
}

TEST(PageAssets, EveryEntryDecodesToTheBuiltFile) {
    AssetTable table(fixture_page_assets());
    size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(kDist))
        files += item.is_regular_file();
    ASSERT_EQ(table.entries().size(), files);
    for (const auto& entry : table.entries()) {
        SCOPED_TRACE(std::string(entry.key));
        auto decoded = table.get(entry.key);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == read_file(kDist + std::string(entry.key))) << "differs from the built file";
    }
}

TEST(PageAssets, HashesComeFromTheBuiltFiles) {
    AssetTable table(fixture_page_assets());
    std::string module_hash = csp_hash(read_file(kDist + "/assets/index-fixture.js"));
    std::string theme_hash = csp_hash(inline_script_of(read_file(kDist + "/index.html")));
    EXPECT_EQ(table.hashes_for("/index.html"), (std::vector<std::string>{module_hash, theme_hash}));
    // Other pages get the global hashes only.
    EXPECT_EQ(table.hashes_for("/about.html"), std::vector<std::string>{module_hash});
    EXPECT_EQ(module_hash.size(), 53u);
}

TEST(PageAssets, RequestPathsResolveToKeys) {
    AssetTable table(fixture_page_assets());
    struct Case {
        std::string_view path;
        std::string_view key;
    } cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/index-fixture.js", "/assets/index-fixture.js"},
        {"/assets/index-fixture.js/", "/assets/index-fixture.js"},  // one trailing slash dropped
        {"/about", "/about.html"},                                   // ".html" fallback
        {"/docs", "/docs/index.html"},                               // "/index.html" fallback
        {"/docs/", "/docs/index.html"},
        {"/%61bout.html", "/about.html"},                            // percent-decoded
        {"/no/such/file.js", "/index.html"},                         // last fallback
        {"/ASSETS/index-fixture.js", "/index.html"},                 // keys are byte-exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        auto served = serve_asset_request(table, c.path, "default-src 'self'");
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->key, c.key);
    }
}

TEST(PageAssets, MissingAndDamagedEntriesAreAbsent) {
    const std::string html = "<!doctype html><p>hi</p>";
    const std::string script = "console.log(1);";
    auto good_html = brotli(html);
    auto good_script = brotli(script);
    auto truncated = std::vector<uint8_t>(good_script.begin(), good_script.end() - 3);
    auto trailing = good_script;
    trailing.push_back(0x00);
    std::vector<uint8_t> garbage{0xff, 0xff, 0xff, 0xff, 0x12, 0x34};
    auto flipped = good_html;
    flipped[flipped.size() / 2] ^= 0x5a;

    const CompressedAsset entries[] = {
        {"/a.js", good_script}, {"/flipped.html", flipped}, {"/garbage.js", garbage},
        {"/index.html", good_html}, {"/trailing.js", trailing}, {"/truncated.js", truncated},
    };
    AssetTable table(AssetTableData{entries, {}, {}});

    EXPECT_EQ(table.get("/a.js"), script);
    EXPECT_EQ(table.get("/index.html"), html);
    EXPECT_FALSE(table.get("/missing.js").has_value());
    EXPECT_FALSE(table.get("/A.js").has_value());
    for (auto damaged : {"/truncated.js", "/garbage.js", "/trailing.js"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(table.get(damaged).has_value());
        // A damaged entry is missing, so the request falls back to the start page.
        EXPECT_EQ(serve_asset_request(table, damaged, "")->key, "/index.html");
    }
    // With the start page damaged too, nothing is served.
    const CompressedAsset broken[] = {{"/index.html", truncated}};
    AssetTable broken_table(AssetTableData{broken, {}, {}});
    EXPECT_FALSE(serve_asset_request(broken_table, "/", "").has_value());
}

TEST(PageAssets, ServedPolicyIsTheConfiguredOneWithTheScriptHashes) {
    AssetTable table(fixture_page_assets());
    std::string module_hash = csp_hash(read_file(kDist + "/assets/index-fixture.js"));
    std::string theme_hash = csp_hash(inline_script_of(read_file(kDist + "/index.html")));
    auto served = serve_asset_request(table, "/", content_security_policy());
    ASSERT_TRUE(served && served->content_security_policy);
    EXPECT_EQ(*served->content_security_policy,
              "default-src 'self'; script-src 'self' https://js.stripe.com " + module_hash + " " + theme_hash +
                  "; style-src 'self' 'unsafe-inline'; img-src 'self' data: https://lh3.googleusercontent.com "
                  "https://avatars.githubusercontent.com " + build::kFaviconOrigin + "; frame-src "
                  "https://js.stripe.com https://hooks.stripe.com; connect-src ipc: http://ipc.localhost "
                  "https://api.stripe.com");
    EXPECT_EQ(served->content_type, "text/html");

    // Only HTML answers carry a policy.
    for (auto path : {"/assets/index-fixture.js", "/assets/index-fixture.css", "/assets/logo-fixture.png"}) {
        SCOPED_TRACE(path);
        auto asset = serve_asset_request(table, path, content_security_policy());
        ASSERT_TRUE(asset);
        EXPECT_FALSE(asset->content_security_policy.has_value());
    }
    // "'self'" is made sure of in script-src.
    std::vector<std::string> hashes{"'sha256-x'"};
    EXPECT_EQ(policy_with_script_hashes("default-src 'none'; script-src https://a.example", hashes),
              "default-src 'none'; script-src https://a.example 'self' 'sha256-x'");
}

TEST(PageAssets, StartDocumentCarriesItsPolicyAheadOfEveryScript) {
    AssetTable fixture(fixture_page_assets());
    auto served = serve_asset_request(fixture, "/", content_security_policy());
    auto document = start_document(fixture, "index.html", content_security_policy());
    ASSERT_TRUE(served && document);
    const std::string meta =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" + *served->content_security_policy + "\">";
    auto at = document->find(meta);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(document->substr(0, at) + document->substr(at + meta.size()), served->bytes);
    EXPECT_LT(at, document->find("<script"));

    const std::string opened = "<!doctype html><HTML><Head lang=\"en\">";
    const std::string rest = "<script>1</script></Head></HTML>";
    const std::string page = opened + rest;
    const std::string meta_start = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    const std::string headless = "<!doctype html><header>x</header><script>1</script>";
    auto page_stream = brotli(page);
    auto headless_stream = brotli(headless);
    auto script_stream = brotli("console.log(1);");
    const CompressedAsset entries[] = {
        {"/a.js", script_stream}, {"/headless.html", headless_stream}, {"/index.html", page_stream}};
    AssetTable table(AssetTableData{entries, {}, {}});
    struct Case {
        const char* path;
        const char* policy;
        std::optional<std::string> document;
    } cases[] = {
        // Any case and attributes in the start tag; the policy's text cannot leave the attribute.
        {"/", "default-src 'self'", opened + meta_start + "default-src 'self'\">" + rest},
        {"/", "img-src \"a\" <b> &c", opened + meta_start + "img-src &quot;a&quot; &lt;b&gt; &amp;c\">" + rest},
        // No <head> to open (a <header> is not one), or not a page at all: loaded the usual way.
        {"/headless.html", "default-src 'self'", std::nullopt},
        {"/a.js", "default-src 'self'", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.policy);
        EXPECT_EQ(start_document(table, c.path, c.policy), c.document);
    }
}

TEST(PageAssets, OnlyTheContentNamedFilesMayBeKept) {
    AssetTable table(fixture_page_assets());
    struct Case {
        std::string_view path;
        std::string_view cache_control;
    } cases[] = {
        {"/assets/index-fixture.js", "max-age=31536000, immutable"},
        {"/assets/logo-fixture.png", "max-age=31536000, immutable"},
        {"/", "no-store"},
        {"/about", "no-store"},
        {"/assets/no-such-file.js", "no-store"},  // answered by the start page, which must never be kept
        {"/docs", "no-store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        auto served = serve_asset_request(table, c.path, "");
        ASSERT_TRUE(served);
        EXPECT_EQ(served->cache_control, c.cache_control);
    }
}

TEST(PageAssets, ContentTypeFromSignatureThenExtension) {
    AssetTable table(fixture_page_assets());
    struct Case {
        std::string_view path;
        std::string_view type;
    } cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-fixture.js", "text/javascript"},
        {"/assets/index-fixture.css", "text/css"},
        {"/assets/logo-fixture.png", "image/png"},
        {"/assets/mark", "image/png"},  // no extension: the PNG signature decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        EXPECT_EQ(serve_asset_request(table, c.path, "")->content_type, c.type);
    }
    EXPECT_EQ(content_type_for("/x.unknown", "plain"), "application/octet-stream");
}

TEST(PageAssets, GeneratorRefusesAMissingPageFolder) {
    std::string output = ::testing::TempDir() + "/missing-dist.cpp";
    std::string command = std::string(TAVLO_EMBED_ASSETS_TOOL) + " /nonexistent/page/dist " + output +
                          " tavlo::x 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    int status = pclose(pipe);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("/nonexistent/page/dist does not exist"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(output));
}

#ifdef TAVLO_PAGE_DIST
// The application's own page, when it has been built: every file is embedded unchanged and the
// start page's policy admits its inline theme script by hash.
TEST(PageAssets, ApplicationPageMatchesItsBuild) {
    AssetTable table(page_assets());
    for (const auto& entry : table.entries()) {
        SCOPED_TRACE(std::string(entry.key));
        // Compared as a whole, not printed: a stale embed (page rebuilt, table not) shows as a mismatch.
        EXPECT_TRUE(table.get(entry.key) == read_file(std::string(TAVLO_PAGE_DIST) + std::string(entry.key)))
            << "the embedded file differs from the built one";
    }
    auto index = serve_asset_request(table, "/", content_security_policy());
    ASSERT_TRUE(index && index->content_security_policy);
    std::string theme_hash = csp_hash(inline_script_of(read_file(std::string(TAVLO_PAGE_DIST) + "/index.html")));
    EXPECT_NE(index->content_security_policy->find(theme_hash), std::string::npos);
}
#endif

}  // namespace
}  // namespace tavlo::testing
