#include "shell/router.h"

#include <exception>
#include <memory>

#include "shell/command_table.h"
#include "contract/executor.h"

namespace tavlo {

namespace {

// Decodes the arguments and runs the command; whatever happens, the outcome is one Result.
Result<Json> run_command(const CommandSpec& spec, const std::string& name, Json args,
                         CommandContext& context) {
    try {
        CommandArgs reader(name, std::move(args));
        return spec.handler(reader, context);
    } catch (const std::exception& e) {
        return fail("command " + name + " failed: " + e.what());
    } catch (...) {
        return fail("command " + name + " failed unexpectedly");
    }
}

void answer(Resolver& resolve, Result<Json> outcome) {
    if (!resolve)
        return;
    try {
        resolve(std::move(outcome));
    } catch (...) {
        // The page's side of the call is gone; nothing else can be told.
    }
}

// Exact, case-sensitive: no trimming, no folding, no prefixes.
const CommandSpec* find_in(std::span<const CommandSpec> table, std::string_view name) {
    for (const auto& spec : table) {
        if (spec.handler && spec.name == name)
            return &spec;
    }
    return nullptr;
}

}  // namespace

bool route_command(CommandCall call, CommandContext& context) {
    return route_command_in(command_table(), std::move(call), context);
}

bool route_command_in(std::span<const CommandSpec> table, CommandCall call, CommandContext& context) {
    const CommandSpec* spec = find_in(table, call.name);
    if (!spec)
        return false;

    if (spec->dispatch == Dispatch::Sync) {
        answer(call.resolve, run_command(*spec, call.name, std::move(call.args), context));
        return true;
    }

    // std::function needs a copyable callable; the call itself moves into the task exactly once.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    context.executor.spawn([spec, owned, &context] {
        answer(owned->resolve, run_command(*spec, owned->name, std::move(owned->args), context));
    });
    return true;
}

}  // namespace tavlo
