#pragma once
// The deep-link plugin. The desktop entry registers the application as the handler of the configured
// URL schemes ("tavlo"); the desktop then starts it with the URL as an argument, which GApplication
// turns into "open" in the running instance (at first launch or from a later launch). The plugin keeps
// the URLs of the configured schemes and notifies its listeners with one JSON array of their texts per
// launch, exactly as delivered. URLs that arrive before anyone listens are kept until the first
// listener subscribes.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "platform/linux/shell.h"

namespace tavlo::platform {

// Receives one notice: a JSON array of URL texts, in the order they were delivered.
using DeepLinkListener = std::function<void(std::string_view json_array)>;

// The schemes of the plugin's settings ({"desktop": {"schemes": [...]}}), lower-case; none when the
// settings have no such list.
std::vector<std::string> configured_schemes(const Json& settings);

// The notice for one delivery: the URIs whose scheme is one of `schemes` (compared without regard to
// case), in order, as a compact JSON array; nothing when none is left.
std::optional<std::string> deep_link_notice(std::span<const std::string> uris, const std::vector<std::string>& schemes);

class DeepLinkPlugin final : public ShellPlugin {
public:
    std::string_view name() const override { return "deep-link"; }
    void on_open(Shell& shell, std::span<const std::string> uris) override;

    // Main thread. Hands the listener every notice kept so far, then each new one. Never removed.
    void on_urls(DeepLinkListener listener);

private:
    void deliver(const std::string& notice);

    std::vector<DeepLinkListener> m_listeners;
    std::vector<std::string> m_waiting;  // notices that arrived before the first listener
};

}  // namespace tavlo::platform
