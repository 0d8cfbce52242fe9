/*
 * Turns the URIs of one open request into a single JSON notice for the listeners. on_open reads
 * the configured schemes afresh on each call, keeps the URIs that match, and delivers nothing when
 * none do. A notice goes straight to the listeners, or waits in a list while there are none; the
 * first on_urls call empties that list.
 */
#include "platform/linux/deep_link_plugin.h"

#include "common/url.h"

#include <algorithm>
#include <cctype>

namespace tavlo::platform {

namespace {

const Json& deep_link_settings(const Shell& shell) {
    // The function returns a reference, so the fallback must outlive the call; a plain local would
    // dangle.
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
            schemes.push_back(ascii_lowercase(scheme.get<std::string>()));
    return schemes;
}

std::optional<std::string> deep_link_notice(std::span<const std::string> uris, const std::vector<std::string>& schemes) {
    Json notice = Json::array();
    for (const auto& uri : uris) {
        std::string scheme = url_scheme(uri);
        // With only "tavlo" configured, URIs of the schemes tavlo, http and tavlo give a notice
        // holding the first and third.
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
    // The waiting list is emptied before any callback runs, so a later subscriber is not sent
    // these notices again.
    for (const auto& notice : std::exchange(m_waiting, {}))
        for (auto& each : m_listeners)
            each(notice);
}

}  // namespace tavlo::platform
