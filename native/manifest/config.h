#pragma once
// The application's configuration record: identity, the one main window, the page's content-security
// policy, the plugin settings and the package information. Everything is compiled in; nothing is read
// at run time.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavlo {

// The custom URI scheme the web view loads the embedded page from, and the page's origin under it.
// Distinct from "tavlo", which is the sign-in redirect's deep-link scheme.
inline constexpr std::string_view kPageScheme = "tavlo-app";
inline constexpr std::string_view kPageOrigin = "tavlo-app://localhost";
inline constexpr std::string_view kStartPageUrl = "tavlo-app://localhost/index.html";

enum class TitleBarStyle { Visible, Overlay };

struct WindowConfig {
    std::string label;       // "main"
    std::string start_page;  // "index.html"
    std::string title;       // "Tavlo"
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool hidden_title = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool shadow = true;
    bool zoom_hotkeys = false;
    bool persistent_storage = true;  // website data kept between runs (not private browsing)
};

// Where the page's development server listens (only used while developing the page).
struct DevServerUrl {
    std::string scheme;  // "http"
    std::string host;    // "localhost"
    uint16_t port = 0;   // 1420
    std::string path;    // "/"
};

struct AppConfig {
    std::string product_name;  // "Tavlo"
    std::string version;       // "0.1.13"
    std::string identifier;    // "ai.tavlo.desktop": GApplication id, credential service name, data folder
    std::vector<WindowConfig> windows;
    std::string content_security_policy;
    DevServerUrl dev_url;
    std::string page_folder;  // "../dist", relative to the native project
    std::vector<std::string> icons;
    // Plugin name -> the JSON handed to that plugin when it starts ("deep-link", "updater").
    std::map<std::string, Json> plugin_settings;

    // The window labelled "main" (the record always has it).
    const WindowConfig& main_window() const;
};

// The self-updater's settings, read from the record's "updater" plugin settings.
struct UpdaterSettings {
    std::vector<std::string> endpoints;  // "https://<release host>/latest.json"
    std::string pubkey;                  // base64 of a minisign public-key file (152 characters for ours)
    std::string windows_install_mode;    // "passive"
};

struct SemanticVersion {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::string pre_release;
    std::string build;

    bool operator==(const SemanticVersion&) const = default;
};

struct PackageInfo {
    std::string name;  // "Tavlo"
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// The policy text, one line of six directives, built from this build's compiled origins.
std::string content_security_policy();

// The compiled configuration record, reporting this build's version or the given one.
Result<AppConfig> make_app_config();
Result<AppConfig> make_app_config(std::string version);

// The updater's settings from the record; an error when they are missing or unusable (a public key
// that is not base64 text, no endpoint). The updater reads the key itself when it registers.
Result<UpdaterSettings> updater_settings(const AppConfig& config);

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" (no leading zeros, no blanks).
Result<SemanticVersion> parse_semantic_version(std::string_view text);

Result<PackageInfo> make_package_info(const AppConfig& config);

}  // namespace tavlo
