#pragma once
// The one declarative list of the application's commands: name, how it runs, and its handler.

#include <functional>
#include <span>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

enum class Dispatch {
    Sync,   // runs on the main thread, answers before the router returns
    Async,  // runs as its own task on the executor
};

using CommandHandler = Result<Json> (*)(const CommandArgs&, CommandContext&);

struct CommandSpec {
    std::string_view name;
    Dispatch dispatch;
    CommandHandler handler;
};

// Every registered command, in one table.
std::span<const CommandSpec> command_table();

// Exact, case-sensitive lookup; nullptr when no command has this name.
const CommandSpec* find_command(std::string_view name);

}  // namespace tavlo
