/*
 * Keeps the page commands in one map under a combined key: add("dialog", "open", ...) stores
 * "plugin:dialog|open", and find() expects that full text.
 */
#include "platform/linux/plugin_commands.h"

namespace tavlo::platform {

std::string PluginCommands::key(std::string_view plugin, std::string_view command) {
    std::string key = "plugin:";
    key += plugin;
    key += '|';
    key += command;
    return key;
}

void PluginCommands::add(std::string_view plugin, std::string_view command, PluginCommandHandler handler) {
    // A second registration of the same key replaces the first handler.
    m_handlers.insert_or_assign(key(plugin, command), std::move(handler));
}

const PluginCommandHandler* PluginCommands::find(std::string_view key) const {
    auto it = m_handlers.find(key);
    return it == m_handlers.end() ? nullptr : &it->second;
}

}  // namespace tavlo::platform
