#include "platform/linux/deep_link_plugin.h"

#include <algorithm>
#include <cctype>

namespace tavlo::platform {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The scheme of a URI ("tavlo" of "tavlo://auth"), or empty when the text does not start with one.
std::string scheme_of(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0])))
        return {};
    std::string_view scheme = uri.substr(0, colon);
    bool valid = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? lower(scheme) : std::string();
}

const Json& deep_link_settings(const Shell& shell) {
    static const Json none;
    const auto& settings = shell.context().config.plugin_settings;
    auto it = settings.find("deep-link");
    return it == settings.end() ? none : it->second;
}

}  // namespace

std::vector<std::string> configured_schemes(const Json& settings) {
    std::vector<std::string> schemes;
    if (!settings.is_object() || !settings.contains("desktop") || !settings["desktop"].is_object())
        return schemes;
    const Json& desktop = settings["desktop"];
    if (!desktop.contains("schemes") || !desktop["schemes"].is_array())
        return schemes;
    for (const auto& scheme : desktop["schemes"])
        if (scheme.is_string())
            schemes.push_back(lower(scheme.get<std::string>()));
    return schemes;
}

std::optional<std::string> deep_link_notice(std::span<const std::string> uris, const std::vector<std::string>& schemes) {
    Json notice = Json::array();
    for (const auto& uri : uris) {
        std::string scheme = scheme_of(uri);
        if (!scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end())
            notice.push_back(uri);
    }
    if (notice.empty())
        return std::nullopt;
    return to_compact_json(notice);
}

void DeepLinkPlugin::on_open(Shell& shell, std::span<const std::string> uris) {
    // Other arguments (a path given on the command line) are no deep link; the scheme list says which are.
    if (auto notice = deep_link_notice(uris, configured_schemes(deep_link_settings(shell))))
        deliver(*notice);
}

void DeepLinkPlugin::deliver(const std::string& notice) {
    if (m_listeners.empty()) {
        m_waiting.push_back(notice);
        return;
    }
    for (auto& listener : m_listeners)
        listener(notice);
}

void DeepLinkPlugin::on_urls(DeepLinkListener listener) {
    m_listeners.push_back(std::move(listener));
    for (const auto& notice : std::exchange(m_waiting, {}))
        for (auto& each : m_listeners)
            each(notice);
}

}  // namespace tavlo::platform
