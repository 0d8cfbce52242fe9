/*
 * Checks the built-in application record and what is derived from it. Most tests start from
 * make_app_config and pass its result on: updater_settings reads the updater section back out of
 * the plugin JSON, make_package_info turns the version text into numbers, and build_app_context
 * joins configuration, page assets, access rules and icon. Results are asserted as ok before their
 * value is read, because a failed one holds an error instead.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "fixture_assets.h"
#include "manifest/app_context.h"
#include "manifest/build_settings.h"
#include "manifest/config.h"

namespace tavlo {
namespace {

// Decodes standard padded base64, returning an empty string on failure. Decoded bytes never
// outnumber the characters they came from, so a buffer as long as the text is enough, and it is
// cut to the reported length afterwards. No ignore set and no end pointer are passed, so a stray
// character such as a newline makes the whole decode fail.
std::string base64_decode(const std::string& text) {
    std::string out(text.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    out.resize(length);
    return out;
}

// The comparison is on the whole string, so a changed source, order or space fails here. The
// favicon origin comes from the build settings and is spliced in, which lets the test hold for
// differing builds.
TEST(AppConfig, PolicyTextIsExact) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; script-src 'self' https://js.stripe.com; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: https://lh3.googleusercontent.com https://avatars.githubusercontent.com "
              + std::string(build::kFaviconOrigin) + "; frame-src https://js.stripe.com https://hooks.stripe.com; "
              "connect-src ipc: http://ipc.localhost https://api.stripe.com");
}

TEST(AppConfig, RecordHoldsIdentityWindowAndPluginSettings) {
    auto config = make_app_config();
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->product_name, "Tavlo");
    EXPECT_EQ(config->version, "0.1.13");
    EXPECT_EQ(config->identifier, "ai.tavlo.desktop");
    ASSERT_EQ(config->windows.size(), 1u);
    const auto& window = config->main_window();
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.start_page, "index.html");
    EXPECT_EQ(window.title, "Tavlo");
    EXPECT_EQ(std::tie(window.width, window.height, window.min_width, window.min_height),
              std::make_tuple(1280, 800, 960, 600));
    EXPECT_EQ(config->content_security_policy, content_security_policy());
    EXPECT_EQ(config->dev_url.port, 1420);
    EXPECT_EQ(config->dev_url.path, "/");

    // Plugin sections are compared as compact JSON text, so key order and value types count as
    // well as the values.
    EXPECT_EQ(to_compact_json(config->plugin_settings.at("deep-link")), R"({"desktop":{"schemes":["tavlo"]}})");
    EXPECT_EQ(to_compact_json(config->plugin_settings.at("updater")),
              R"({"endpoints":["https://)" + std::string(build::kReleaseHost) + R"(/latest.json"],"pubkey":")" +
                  build::kUpdaterPubkey + R"(","windows":{"installMode":"passive"}})");
    EXPECT_EQ(config->plugin_settings.size(), 2u);

    // The same section is now read through the typed accessor, which shows that the JSON written
    // by the record is accepted by its own reader.
    auto updater = updater_settings(*config);
    ASSERT_TRUE(updater.ok()) << updater.error();
    EXPECT_EQ(updater->endpoints, std::vector<std::string>{"https://" + std::string(build::kReleaseHost) + "/latest.json"});
    EXPECT_EQ(updater->windows_install_mode, "passive");
}

TEST(AppConfig, UpdaterKeyIsAMinisignPublicKeyFile) {
    auto config = make_app_config();
    ASSERT_TRUE(config.ok());
    auto updater = updater_settings(*config);
    ASSERT_TRUE(updater.ok());
    // 152 base64 characters without padding give 152 / 4 * 3 = 114 bytes, which is two lines of 56
    // characters plus two newlines.
    ASSERT_EQ(updater->pubkey.size(), 152u);
    std::string file = base64_decode(updater->pubkey);
    ASSERT_EQ(file.size(), 114u);
    // Two lines of 56 characters: the comment naming the key id, then the key.
    ASSERT_EQ(file[56], '\n');
    ASSERT_EQ(file[113], '\n');
    std::string comment = file.substr(0, 56);
    std::string key = base64_decode(file.substr(57, 56));
    // The second line is base64 again: 56 characters give 42 bytes, made of a 2-byte algorithm
    // tag, an 8-byte key id and a 32-byte key.
    ASSERT_EQ(key.size(), 42u);
    EXPECT_EQ(key.substr(0, 2), "Ed");
    EXPECT_EQ(comment.rfind("untrusted comment: minisign public key", 0), 0u);
    char id[17];
    // Byte 9 of the key is printed first and byte 2 last. Each call writes two digits and a
    // terminator that the next call overwrites, so 16 digits and one final terminator fill the 17
    // chars. The unsigned cast stops bytes from 0x80 up being sign-extended.
    for (int i = 0; i < 8; ++i)  // the id is shown as a little-endian number
        std::snprintf(id + 2 * i, 3, "%02X", static_cast<unsigned char>(key[2 + 7 - i]));
    EXPECT_EQ(comment.substr(40), id);
}

TEST(AppConfig, UnusableUpdaterSettingsAreRefused) {
    auto config = make_app_config().release_value();
    // Only the key is spoiled here and the endpoints stay valid, so the refusal must come from the
    // key.
    config.plugin_settings["updater"]["pubkey"] = "too short";
    EXPECT_FALSE(updater_settings(config).ok());
    config.plugin_settings["updater"] = Json{{"endpoints", Json::array()}};
    EXPECT_FALSE(updater_settings(config).ok());
    config.plugin_settings.erase("updater");
    EXPECT_FALSE(updater_settings(config).ok());
}

TEST(PackageInfo, VersionIsParsedAsSemanticVersion) {
    struct Case {
        std::string_view text;
        bool ok;
        SemanticVersion version;
    } cases[] = {
        {"0.1.13", true, {0, 1, 13, "", ""}},
        {"1.2.3-beta.1+build.5", true, {1, 2, 3, "beta.1", "build.5"}},
        {"10.0.0+exp", true, {10, 0, 0, "", "exp"}},
        {"1.2", false, {}},
        {"1.2.3.4", false, {}},
        {"01.2.3", false, {}},
        {"1.2.3-", false, {}},
        {"1.2.3+", false, {}},
        {"1..3", false, {}},
        {"a.b.c", false, {}},
        {" 1.2.3", false, {}},
        {"", false, {}},
    };
    // The refused texts cover too few or too many numbers, a leading zero, an empty tail after -
    // or +, and a leading space. The version is compared only for accepted texts, since a refused
    // one has no value to read.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto parsed = parse_semantic_version(c.text);
        ASSERT_EQ(parsed.ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(*parsed, c.version);
    }
    auto package = make_package_info(make_app_config().release_value());
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(package->name, "Tavlo");
    EXPECT_EQ(package->version, (SemanticVersion{0, 1, 13, "", ""}));
    EXPECT_EQ(package->description, "Tavlo Enterprise Desktop");
}

TEST(AppContext, BuildsEveryPiece) {
    auto context = build_app_context(testing::fixture_page_assets());
    ASSERT_TRUE(context.ok()) << context.error();
    EXPECT_EQ(context->config.identifier, "ai.tavlo.desktop");
    ASSERT_TRUE(context->assets);
    EXPECT_TRUE(context->assets->get("/index.html").has_value());
    EXPECT_EQ(context->package.version.patch, 13u);
    EXPECT_TRUE(context->access.check("plugin:dialog|open", CallSite{"main", "", CallOrigin::Local, ""}).ok());
    EXPECT_EQ(context->icon.width, 32);
    EXPECT_EQ(context->icon.height, 32);
    EXPECT_EQ(context->icon.rgba.size(), 4096u);
}

TEST(WindowIcon, IsTheDarkMarkOnTransparency) {
    auto icon = default_window_icon();
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Four bytes per pixel, row by row: pixel (6, 6) starts at (6 * 32 + 6) * 4 = 792. The size
    // check above keeps these offsets inside the data.
    auto pixel = [&](int x, int y) { return icon.rgba.subspan((y * 32 + x) * 4, 4); };
    EXPECT_EQ(pixel(0, 0)[3], 0);                                  // transparent corner
    EXPECT_EQ(pixel(6, 6)[3], 255);                                // solid glyph
    EXPECT_EQ((std::array{pixel(6, 6)[0], pixel(6, 6)[1], pixel(6, 6)[2]}), (std::array<uint8_t, 3>{22, 27, 33}));
    EXPECT_EQ(pixel(16, 11)[3], 0);                                // the opening in the upper middle
    bool anti_aliased = false;
    // Starting at 3 and stepping by 4 visits just the alpha bytes; one partly transparent pixel is
    // enough.
    for (size_t i = 3; i < icon.rgba.size(); i += 4)
        anti_aliased |= icon.rgba[i] > 0 && icon.rgba[i] < 255;
    EXPECT_TRUE(anti_aliased);
}

}  // namespace
}  // namespace tavlo
