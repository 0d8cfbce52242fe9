#include "manifest/config.h"

#include <cctype>
#include <charconv>

#include "common/crypto.h"
#include "manifest/build_settings.h"

namespace tavlo {

namespace {

constexpr const char* kProductName = "Tavlo";
constexpr const char* kIdentifier = "ai.tavlo.desktop";
// AccessAuthority::compiled grants its plugin commands to the window label "main" only, so a
// different label here would have them all refused.
constexpr const char* kMainWindowLabel = "main";
constexpr const char* kDevServerUrl = "http://localhost:1420/";

std::string https(std::string_view host) { return "https://" + std::string(host); }

// Enough of a URL parser for the one compiled development address: scheme://host:port/path.
Result<DevServerUrl> parse_dev_server_url(std::string_view text) {
    auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return fail("development address has no scheme: " + std::string(text));
    DevServerUrl url;
    url.scheme = std::string(text.substr(0, scheme_end));
    auto rest = text.substr(scheme_end + 3);
    auto path_start = rest.find('/');
    auto authority = rest.substr(0, path_start);
    url.path = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
    // Without a colon, npos as the length in the next line makes the whole authority the host.
    auto colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    if (url.host.empty())
        return fail("development address has no host: " + std::string(text));
    if (colon != std::string_view::npos) {
        auto digits = authority.substr(colon + 1);
        // from_chars stops at the first character it cannot read, so "80x" is caught by comparing
        // end with the end of the digits. A number too large for the port field sets error
        // instead.
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), url.port);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
            return fail("development address has a bad port: " + std::string(text));
    } else {
        url.port = url.scheme == "https" ? 443 : 80;
    }
    return url;
}

WindowConfig main_window_config() {
    WindowConfig window;
    window.label = kMainWindowLabel;
    window.start_page = "index.html";
    window.title = kProductName;
    window.width = 1280;
    window.height = 800;
    window.min_width = 960;
    window.min_height = 600;
    window.title_bar_style = TitleBarStyle::Overlay;
    window.hidden_title = true;
    return window;
}

Result<uint64_t> parse_version_number(std::string_view text, std::string_view whole) {
    uint64_t value = 0;
    // A lone "0" is a valid number but "01" is not. Empty text, trailing characters and values
    // beyond 64 bits are refused as well. The parameter whole serves only the message, so that it
    // shows the full version.
    bool leading_zero = text.size() > 1 && text.front() == '0';
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || leading_zero || error != std::errc() || end != text.data() + text.size())
        return fail("invalid version \"" + std::string(whole) + "\"");
    return value;
}

// Accepts dot-separated parts of letters, digits and hyphens, none of them empty: "beta.1" passes,
// "beta..1" and "beta." do not.
bool is_identifier_list(std::string_view text) {
    if (text.empty())
        return false;
    size_t start = 0;
    for (;;) {
        auto dot = text.find('.', start);
        auto part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty())
            return false;
        for (char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-'))
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

}  // namespace

// The list must hold at least one window, since front() on an empty vector is undefined;
// make_app_config adds one.
const WindowConfig& AppConfig::main_window() const {
    for (const auto& window : windows)
        if (window.label == kMainWindowLabel)
            return window;
    return windows.front();
}

std::string content_security_policy() {
    std::string policy;
    policy += "default-src 'self'";
    // A specific directive replaces default-src instead of adding to it, so 'self' has to be named
    // again wherever the page's own files must load.
    policy += "; script-src 'self' " + std::string(build::kStripeScriptOrigin);
    policy += "; style-src 'self' 'unsafe-inline'";
    policy += "; img-src 'self' data: " + std::string(build::kAvatarOrigin1) + " " + build::kAvatarOrigin2 +
              " " + build::kFaviconOrigin;
    policy += "; frame-src " + std::string(build::kStripeScriptOrigin) + " " + build::kStripeFrameOrigin;
    policy += "; connect-src ipc: " + std::string(build::kIpcOrigin) + " " + build::kStripeApiOrigin;
    return policy;
}

Result<AppConfig> make_app_config() { return make_app_config(build::kVersion); }

Result<AppConfig> make_app_config(std::string version) {
    AppConfig config;
    config.product_name = kProductName;
    // Stored without a check; a malformed version is found when make_package_info parses it.
    config.version = std::move(version);
    config.identifier = kIdentifier;
    config.windows.push_back(main_window_config());
    config.content_security_policy = content_security_policy();
    config.dev_url = TRY(parse_dev_server_url(kDevServerUrl));
    config.page_folder = "../dist";

    config.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                    "icons/icon.ico"};

    Json schemes = Json::array({"tavlo"});
    // Braces around pairs that start with a string make a JSON object, so this is an object with
    // the one key "schemes" holding the array.
    Json desktop = {{"schemes", schemes}};
    config.plugin_settings["deep-link"] = Json{{"desktop", desktop}};

    Json endpoints = Json::array({https(build::kReleaseHost) + "/latest.json"});
    config.plugin_settings["updater"] = Json{
        {"endpoints", endpoints},
        {"pubkey", build::kUpdaterPubkey},
        {"windows", {{"installMode", "passive"}}},
    };
    return config;
}

Result<UpdaterSettings> updater_settings(const AppConfig& config) {
    auto it = config.plugin_settings.find("updater");
    if (it == config.plugin_settings.end() || !it->second.is_object())
        return fail("updater settings are missing");
    const Json& settings = it->second;
    UpdaterSettings out;
    try {
        for (const auto& endpoint : settings.at("endpoints"))
            out.endpoints.push_back(endpoint.get<std::string>());
        out.pubkey = settings.at("pubkey").get<std::string>();
        out.windows_install_mode = settings.at("windows").at("installMode").get<std::string>();
    } catch (const Json::exception& e) {
        return fail(std::string("updater settings are malformed: ") + e.what());
    }
    if (out.endpoints.empty())
        return fail("updater settings name no release endpoint");
    // Base64 of a minisign public-key file. Its length is not fixed: minisign writes the key id in the
    // comment line without leading zeros, so a key file can be a few bytes short of the usual 114. The
    // updater reads the key itself when it registers.
    auto key_file = base64_decode(out.pubkey);
    if (!key_file || key_file->empty())
        return fail("updater public key is not base64 text of a minisign public-key file");
    return out;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    auto core = text;
    // The build part is cut off first because it may contain a hyphen, and both suffixes go before
    // the dots are located because they may hold dots too. "1.2.3-beta.1+5-x" gives build "5-x",
    // then pre-release "beta.1", and leaves "1.2.3".
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        version.build = std::string(core.substr(plus + 1));
        core = core.substr(0, plus);
        if (!is_identifier_list(version.build))
            return fail("invalid version \"" + std::string(text) + "\"");
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(core.substr(dash + 1));
        core = core.substr(0, dash);
        if (!is_identifier_list(version.pre_release))
            return fail("invalid version \"" + std::string(text) + "\"");
    }
    auto first = core.find('.');
    auto second = first == std::string_view::npos ? first : core.find('.', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos)
        return fail("invalid version \"" + std::string(text) + "\"");
    version.major = TRY(parse_version_number(core.substr(0, first), text));
    version.minor = TRY(parse_version_number(core.substr(first + 1, second - first - 1), text));
    version.patch = TRY(parse_version_number(core.substr(second + 1), text));
    return version;
}

Result<PackageInfo> make_package_info(const AppConfig& config) {
    PackageInfo info;
    info.name = config.product_name;
    info.version = TRY(parse_semantic_version(config.version));
    info.authors = "Tavlo";
    info.description = "Tavlo Enterprise Desktop";
    info.package_name = "tavlo-desktop";
    return info;
}

}  // namespace tavlo
