#pragma once
// The shell plugins' page commands, keyed "plugin:<plugin>|<command>". A plugin registers its
// handlers when it is assembled; the access authority decides beforehand whether a call may reach them.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/json.h"
#include "shell/router.h"

namespace tavlo::platform {

// Runs on the main thread. Answers exactly once through `resolve`, now or later (from any thread).
using PluginCommandHandler = std::function<void(Json args, Resolver resolve)>;

class PluginCommands {
public:
    void add(std::string_view plugin, std::string_view command, PluginCommandHandler handler);
    // Exact key lookup; nullptr when no plugin handles the key.
    const PluginCommandHandler* find(std::string_view key) const;

    static std::string key(std::string_view plugin, std::string_view command);

private:
    std::map<std::string, PluginCommandHandler, std::less<>> m_handlers;
};

}  // namespace tavlo::platform
