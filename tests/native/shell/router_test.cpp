/*
 * Exercises command routing with small tables of test handlers, then checks the real command table
 * row by row. A call goes in as a name, JSON arguments and an answer callback; the router returns
 * whether it took the name and delivers the result through the callback, either before returning
 * or from a task on the context's executor. Tests that use threads must therefore join or wait
 * before they read answers. The last tests pin down the registered names, their lookup and which
 * of them answer synchronously.
 */
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <set>
#include <stdexcept>

#include "support/fakes.h"
#include "shell/command_table.h"
#include "contract/executor.h"
#include "shell/router.h"

namespace tavlo {
namespace {

using testing::TestContext;

Result<Json> answer_me(const CommandArgs&, CommandContext&) { return Json("me"); }

// TRY returns the first failure to the caller, so the keys are checked in the order they are read:
// arguments lacking both `projectUuid` and `limit` report `projectUuid`. A missing or null
// `cursor` comes back as JSON null.
Result<Json> echo_args(const CommandArgs& args, CommandContext&) {
    auto project = TRY(args.string("projectUuid"));
    auto limit = TRY(args.u32("limit"));
    auto cursor = TRY(args.optional_string("cursor"));
    return Json{{"project", project}, {"limit", limit}, {"cursor", cursor ? Json(*cursor) : Json()}};
}

Result<Json> fail_plainly(const CommandArgs&, CommandContext&) { return fail("the service said no"); }

Result<Json> throw_up(const CommandArgs&, CommandContext&) { throw std::runtime_error("boom"); }

// An int has no `what()`, so this reaches the router's answer for unknown exceptions, which
// carries no detail text.
Result<Json> throw_anything(const CommandArgs&, CommandContext&) { throw 42; }

// Sync and async rows both include a throwing handler, because an exception has to become an
// answer on the caller's path as well as inside a spawned task.
const CommandSpec kTestCommands[] = {
    {"whoami", Dispatch::Sync, answer_me},
    {"project_report_comparable_remove", Dispatch::Async, answer_me},
    {"echo_args", Dispatch::Async, echo_args},
    {"fails", Dispatch::Sync, fail_plainly},
    {"throws", Dispatch::Sync, throw_up},
    {"throws_async", Dispatch::Async, throw_anything},
};

// Routes one call and collects its answers (there must be exactly one).
struct Routed {
    bool taken = false;
    // Shared with the callback, so an answer that comes after the routing call returns still has a
    // live vector to go to.
    std::shared_ptr<std::vector<Result<Json>>> answers = std::make_shared<std::vector<Result<Json>>>();
};

// Uses the test table instead of the registered one. Both the vector and its mutex are captured by
// shared pointer, which keeps them valid for as long as any copy of the callback exists.
Routed route(TestContext& t, std::string name, Json args = Json::object()) {
    Routed routed;
    auto answers = routed.answers;
    auto mutex = std::make_shared<std::mutex>();
    routed.taken = route_command_in(kTestCommands,
                                    CommandCall{std::move(name), std::move(args),
                                                [answers, mutex](Result<Json> r) {
                                                    std::lock_guard lock(*mutex);
                                                    answers->push_back(std::move(r));
                                                }},
                                    t.context);
    // Async answers are complete only after this join. Without it the caller could count zero
    // answers for a call that was taken, or read the vector while a task appends to it.
    t.executor.join_all();
    return routed;
}

// Near misses differ from a real name by case, by a space at either end, or by one character. The
// embedded NUL case passes its length, 7, to the constructor; a plain literal would stop at the
// NUL and equal `whoami`.
TEST(Router, MatchesNamesByteForByte) {
    TestContext t;
    struct Case {
        std::string name;
        bool taken;
    } cases[] = {
        {"whoami", true},
        {"project_report_comparable_remove", true},  // longest and shortest names both dispatch
        {"Whoami", false},
        {"WHOAMI", false},
        {"whoami ", false},
        {" whoami", false},
        {"who_ami", false},
        {"whoam", false},
        {std::string("whoami\0", 7), false},
        {"", false},
        {"unknown_command", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        auto routed = route(t, c.name);
        EXPECT_EQ(routed.taken, c.taken);
        // A name that is not taken is left for the shell's not-found answer: the router says nothing.
        EXPECT_EQ(routed.answers->size(), c.taken ? 1u : 0u);
    }
}

// `limit` must be an unsigned 32-bit integer: 0 and 4294967295 pass, while -1, 4294967296, 1.5 and
// the string "1" are refused. Arguments given as an array have no keys, so the first one read,
// `projectUuid`, is reported.
TEST(Router, AnswersExactlyOnceWithValueOrErrorText) {
    TestContext t;
    struct Case {
        std::string name;
        Json args;
        // An empty optional means the call must fail. It differs from a JSON null, which would be
        // an expected value.
        std::optional<Json> value;
        std::string error;  // the whole text, or a part of it for argument errors
    } cases[] = {
        {"whoami", nullptr, Json("me"), ""},
        {"echo_args", {{"projectUuid", "p1"}, {"limit", 4294967295u}},
         Json{{"project", "p1"}, {"limit", 4294967295u}, {"cursor", nullptr}}, ""},
        {"echo_args", {{"projectUuid", "p1"}, {"limit", 0}, {"cursor", nullptr}},
         Json{{"project", "p1"}, {"limit", 0}, {"cursor", nullptr}}, ""},
        {"fails", Json::object(), std::nullopt, "the service said no"},
        {"throws", Json::object(), std::nullopt, "command throws failed: boom"},
        {"throws_async", Json::object(), std::nullopt, "command throws_async failed unexpectedly"},
        // Argument errors name the command and the key.
        {"echo_args", {{"limit", 1}}, std::nullopt, "projectUuid"},
        {"echo_args", {{"projectUuid", nullptr}, {"limit", 1}}, std::nullopt, "projectUuid"},
        {"echo_args", {{"projectUuid", 7}, {"limit", 1}}, std::nullopt, "projectUuid"},
        {"echo_args", {{"projectUuid", "p"}}, std::nullopt, "limit"},
        {"echo_args", {{"projectUuid", "p"}, {"limit", -1}}, std::nullopt, "limit"},
        {"echo_args", {{"projectUuid", "p"}, {"limit", 4294967296u}}, std::nullopt, "limit"},
        {"echo_args", {{"projectUuid", "p"}, {"limit", 1.5}}, std::nullopt, "limit"},
        {"echo_args", {{"projectUuid", "p"}, {"limit", "1"}}, std::nullopt, "limit"},
        {"echo_args", {{"projectUuid", "p"}, {"limit", 1}, {"cursor", 3}}, std::nullopt, "cursor"},
        {"echo_args", Json::array({"p", 1}), std::nullopt, "projectUuid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.args.dump());
        auto routed = route(t, c.name, c.args);
        // Even a failing call counts as taken: the return value tells only whether the name was
        // found, and the failure travels in the answer.
        ASSERT_TRUE(routed.taken);
        ASSERT_EQ(routed.answers->size(), 1u);
        const auto& answer = routed.answers->front();
        if (c.value) {
            ASSERT_TRUE(answer.ok()) << answer.error();
            EXPECT_EQ(answer.value(), *c.value);
        } else if (c.name == "echo_args") {
            ASSERT_FALSE(answer.ok());
            // Only the command name and the key in backticks are required, so the rest of an
            // argument error may be reworded without breaking this test.
            EXPECT_NE(answer.error().find("echo_args"), std::string::npos) << answer.error();
            EXPECT_NE(answer.error().find("`" + c.error + "`"), std::string::npos) << answer.error();
        } else {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error(), c.error);
        }
    }
}

// Holds spawned tasks until the test runs them.
class HeldExecutor final : public Executor {
public:
    // Runs nothing by itself, which lets the test look at the moment between the router's return
    // and the task's run.
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    std::vector<std::function<void()>> tasks;
};

TEST(Router, SyncAnswersBeforeReturningAsyncAnswersFromItsTask) {
    TestContext fakes;
    HeldExecutor held;
    // Everything comes from the fakes except the executor, which is replaced by the held one.
    CommandContext context{fakes.app, fakes.auth, fakes.http, fakes.credentials, fakes.clock, held, fakes.hosts};
    std::vector<std::string> answered;
    // The inner callback copies `name`, since the parameter is gone once `record` returns, but
    // refers to `answered`, which outlives both calls.
    auto record = [&](std::string name) { return [&answered, name](Result<Json>) { answered.push_back(name); }; };

    ASSERT_TRUE(route_command_in(kTestCommands, {"whoami", nullptr, record("sync")}, context));
    EXPECT_EQ(answered, std::vector<std::string>{"sync"});
    EXPECT_TRUE(held.tasks.empty());

    ASSERT_TRUE(route_command_in(kTestCommands, {"project_report_comparable_remove", nullptr, record("async")},
                                 context));
    EXPECT_EQ(answered, std::vector<std::string>{"sync"});  // not yet: its task has not run
    ASSERT_EQ(held.tasks.size(), 1u);
    // Runs the task on the test's own thread, so the answer is recorded by the time this returns
    // and no join is needed.
    held.tasks.front()();
    EXPECT_EQ(answered, (std::vector<std::string>{"sync", "async"}));
}

// A command that holds its task until released, to stand for a stream that lasts minutes.
std::latch* g_release_long = nullptr;
// A handler receives only its arguments and the context, so it reaches the test's latches through
// these globals. They must be set before the first `long_stream` call is routed.
std::latch* g_long_started = nullptr;

Result<Json> long_running(const CommandArgs&, CommandContext&) {
    // Counting down has to come before the wait: the test releases the handlers only after all of
    // them have reported, so the other order would deadlock.
    g_long_started->count_down();
    g_release_long->wait();
    return Json("long");
}

const CommandSpec kStreamCommands[] = {
    {"long_stream", Dispatch::Async, long_running},
    {"whoami", Dispatch::Async, answer_me},
};

TEST(Router, LongRunningCommandsDoNotDelayShortOnesOnTheSharedExecutor) {
    constexpr int kLong = 8;
    // One count-down of `release` frees all eight waiting handlers, while `started` needs one from
    // each of them.
    std::latch release(1), started(kLong);
    g_release_long = &release;
    g_long_started = &started;
    TestContext t;
    CommandContext context{t.app, t.auth, t.http, t.credentials, t.clock, shared_executor(), t.hosts};

    std::vector<std::future<Result<Json>>> long_answers;
    for (int i = 0; i < kLong; ++i) {
        // The promise must live until the task answers, long after this loop pass has ended, so
        // the callback shares ownership of it.
        auto promise = std::make_shared<std::promise<Result<Json>>>();
        long_answers.push_back(promise->get_future());
        ASSERT_TRUE(route_command_in(kStreamCommands,
                                     {"long_stream", nullptr, [promise](Result<Json> r) { promise->set_value(std::move(r)); }},
                                     context));
    }
    started.wait();  // every long call is running at once

    // While all of them hold their tasks, a short call still gets its answer (it would hang here if
    // it queued behind them).
    std::promise<Result<Json>> short_answer;
    ASSERT_TRUE(route_command_in(kStreamCommands,
                                 {"whoami", nullptr, [&](Result<Json> r) { short_answer.set_value(std::move(r)); }},
                                 context));
    EXPECT_EQ(short_answer.get_future().get().value(), Json("me"));

    release.count_down();
    // Waiting for every answer also ensures that no handler still uses the latches when they leave
    // the stack.
    for (auto& answer : long_answers)
        EXPECT_EQ(answer.get().value(), Json("long"));
}

TEST(CommandTable, RegisteredNamesAreUniqueAndExact) {
    std::set<std::string_view> seen;
    for (const auto& spec : command_table()) {
        SCOPED_TRACE(std::string(spec.name));
        EXPECT_TRUE(seen.insert(spec.name).second) << "registered twice";
        EXPECT_NE(spec.handler, nullptr);
        EXPECT_GE(spec.name.size(), 6u);
        EXPECT_LE(spec.name.size(), 32u);
        // Compares addresses: lookup has to return the table's own row, and an equal copy would
        // not do.
        EXPECT_EQ(find_command(spec.name), &spec);
        std::string upper(spec.name);
        // If a name began with anything but a lower-case letter, this would leave it unchanged and
        // the lookup would succeed, so the check also requires a lower-case first letter.
        upper[0] = static_cast<char>(std::toupper(upper[0]));
        EXPECT_EQ(find_command(upper), nullptr);
        EXPECT_EQ(find_command(std::string(spec.name) + " "), nullptr);
    }
    EXPECT_EQ(find_command(""), nullptr);
}

TEST(CommandTable, HoldsEveryCommandWithTheFiveSynchronousOnes) {
    std::set<std::string_view> sync;
    for (const auto& spec : command_table())
        if (spec.dispatch == Dispatch::Sync)
            sync.insert(spec.name);
    // Adding or removing a command changes this total. Moving one between sync and async leaves
    // the total alone but changes the set below.
    EXPECT_EQ(command_table().size(), 77u);
    EXPECT_EQ(sync, (std::set<std::string_view>{"open_sign_up", "open_help", "auth_status", "sign_out",
                                                "start_sign_in"}));
}

}  // namespace
}  // namespace tavlo
