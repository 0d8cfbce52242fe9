#include "shell/command_table.h"

#include <array>

namespace tavlo {

namespace {

// Add a feature's commands next to the others of its feature; keep the sections in this order.
constexpr CommandSpec kCommands[] = {
    // Session (native/auth)
    // File transfers and links (native/api)
    // Projects, intake, watchlist (native/commands/projects)
    // Research runs and reports (native/commands/research)
    // Workspace: chat, documents, artifacts (native/commands/workspace)
    // Notes and briefs (native/commands/notes)
    // Billing (native/commands/billing)
    {"__placeholder_removed_when_first_command_lands", Dispatch::Sync, nullptr},
};

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
    for (const auto& spec : kCommands) {
        if (spec.handler && spec.name == name)
            return &spec;
    }
    return nullptr;
}

}  // namespace tavlo
