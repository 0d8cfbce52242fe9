#pragma once
// Hands each command call from the page to the command registered under its exact name.

#include <functional>
#include <span>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "contract/command_context.h"
#include "shell/command_table.h"

namespace tavlo {

// Exactly one answer goes back through the resolver: the JSON result or the error text.
using Resolver = std::function<void(Result<Json>)>;

struct CommandCall {
    std::string name;
    Json args;
    Resolver resolve;
};

// Returns false, without answering, when no command is registered under the name; the shell then
// rejects the call with its own not-found text. Sync commands answer before this returns; async
// ones are moved into a task of `context.executor`, so `context` must outlive every task (the
// application's lives as long as the process).
bool route_command(CommandCall call, CommandContext& context);

// The same over a given table (tests route through tables of their own).
bool route_command_in(std::span<const CommandSpec> table, CommandCall call, CommandContext& context);

}  // namespace tavlo
