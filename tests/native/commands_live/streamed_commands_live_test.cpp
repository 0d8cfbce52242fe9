// The three streamed commands end to end: the real libcurl transport against the loopback stand-in,
// whose streams send their events one by one. Events must reach the page while the body is still
// arriving, and the command must answer the final "done" data; a cut or stalled stream fails.

#include <gtest/gtest.h>

#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

using namespace std::chrono_literals;
using standin::Answer;
using standin::Role;

// Passes every request on, noting how many events the page had received when the chunk holding the
// final "done" block arrived.
class DoneWatchingTransport final : public HttpTransport {
public:
    DoneWatchingTransport(HttpTransport& inner, RecordingApp& app) : m_inner(inner), m_app(app) {}

    std::variant<HttpResponse, HttpFailure> send(const HttpRequest& request) override {
        HttpRequest watched = request;
        if (request.on_body_chunk) {
            watched.on_body_chunk = [this, forward = request.on_body_chunk](std::string_view chunk) {
                ++chunks;
                if (chunk.find("event: done") != std::string_view::npos && !events_before_done) {
                    std::lock_guard lock(m_app.m_mutex);
                    events_before_done = m_app.events.size();
                }
                return forward(chunk);
            };
        }
        return m_inner.send(watched);
    }

    size_t chunks = 0;
    std::optional<size_t> events_before_done;

private:
    HttpTransport& m_inner;
    RecordingApp& m_app;
};

struct LiveStream : ::testing::Test {
    StandinContext live;
    DoneWatchingTransport watcher{live.http, live.app};
    CommandContext context{live.app, live.auth, watcher, live.credentials, live.clock, live.executor, live.hosts};

    void SetUp() override { live.sign_in(); }

    Result<Json> call(std::string_view name, Json args) {
        const CommandSpec* spec = find_command(name);
        if (!spec)
            return fail("no command");
        return spec->handler(CommandArgs(std::string(name), std::move(args)), context);
    }
};

TEST_F(LiveStream, ResolveEntityStreamsActivityThenAnswers) {
    auto result = call("resolve_entity", {{"input", "Northwind"}, {"domain", "northwind.example"}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ((*result)["status"], "resolved");
    EXPECT_EQ((*result)["candidate"]["fields"]["domain"]["value"], "northwind.example");
    auto activity = live.app.events_named("entity:resolve-activity");
    ASSERT_EQ(activity.size(), 3u);
    EXPECT_TRUE(activity[0].payload.contains("summary"));
    ASSERT_TRUE(watcher.events_before_done.has_value());
    EXPECT_GT(*watcher.events_before_done, 0u);
}

TEST_F(LiveStream, ProjectChatStreamsDeltasCitationsAndRetrieval) {
    auto result = call("project_chat", {{"projectUuid", "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11"},
                                        {"message", "How fast is Northwind growing?"}});
    ASSERT_TRUE(result.ok()) << result.error();
    const Json& turn = (*result)["turn"];
    EXPECT_EQ(turn["role"], "assistant");
    std::string streamed;
    for (const auto& delta : live.app.events_named("project:chat-delta"))
        streamed += delta.payload["text"].get<std::string>();
    EXPECT_EQ(streamed, turn["content"].get<std::string>());  // "Café" crossed the wire whole
    EXPECT_EQ(live.app.events_named("project:chat-citation").size(), turn["citations"].size());
    ASSERT_EQ(live.app.events_named("project:chat-retrieval").size(), 1u);
    ASSERT_TRUE(watcher.events_before_done.has_value());
    EXPECT_GT(*watcher.events_before_done, 0u);
    EXPECT_GT(watcher.chunks, 1u);
}

TEST_F(LiveStream, ArtifactGenerateStreamsSectionProgress) {
    auto result = call("artifact_generate", {{"projectUuid", "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11"}, {"cuid", "art-memo-1"}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ((*result)["artifact"]["status"], "complete");
    auto progress = live.app.events_named("artifact:progress");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().payload["event"], "section");
    EXPECT_EQ(progress.front().payload["key"], "risks");
    EXPECT_EQ(progress.back().payload["event"], "section-done");
    for (const auto& event : progress)
        EXPECT_EQ(event.payload["artifactCuid"], "art-memo-1");
    ASSERT_TRUE(watcher.events_before_done.has_value());
    EXPECT_GT(*watcher.events_before_done, 0u);
}

TEST_F(LiveStream, ServiceErrorOnAStreamIsItsMessage) {
    live.standin.script(Role::Api, "POST", "/v1/projects/chat",
                        Answer::json(403, Json{{"error", {{"code", "FORBIDDEN"}, {"message", "This project is read-only"}}}}));
    auto result = call("project_chat", {{"projectUuid", "p"}, {"message", "hi"}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "This project is read-only");
}

TEST_F(LiveStream, ConnectionClosedMidStreamFails) {
    Answer cut;
    cut.headers = {{"content-type", "text/event-stream"}};
    cut.chunks = {{0ms, "event: delta\ndata: {\"text\":\"a\"}\n\n"}, {20ms, "event: done\ndata: {\"turn\":{}}\n\n"}};
    cut.cut_after_bytes = 40;
    live.standin.script(Role::Api, "POST", "/v1/projects/chat", cut);
    auto result = call("project_chat", {{"projectUuid", "p"}, {"message", "hi"}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("stream failed: ", 0), 0u) << result.error();
    EXPECT_EQ(live.app.events_named("project:chat-delta").size(), 1u);
}

TEST(LiveStreamTimeOut, StalledStreamFailsWhenTheTimeOutRunsOut) {
    auto options = standin_transport_options();
    options.timeout_override = 400ms;
    StandinContext live(options);
    live.sign_in();
    Answer stalled;
    stalled.headers = {{"content-type", "text/event-stream"}};
    stalled.chunked_encoding = true;
    stalled.chunks = {{0ms, "event: section\ndata: {\"key\":\"a\"}\n\n"}, {5000ms, "event: done\ndata: {}\n\n"}};
    live.standin.script(Role::Api, "POST", "/v1/artifacts/generate", stalled);
    const CommandSpec* spec = find_command("artifact_generate");
    ASSERT_NE(spec, nullptr);
    auto result = spec->handler(CommandArgs("artifact_generate", Json{{"projectUuid", "p"}, {"cuid", "a"}}), live.context);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("stream failed: ", 0), 0u) << result.error();
    EXPECT_EQ(live.app.events_named("artifact:progress").size(), 1u);
}

}  // namespace
}  // namespace tavlo::testing
