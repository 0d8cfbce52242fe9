// The three streamed commands over a scripted transport: what each emits, which outcome wins, and the
// failure texts (failed status, cut connection, time-out, unbounded blocks).

#include <gtest/gtest.h>

#include "api/event_stream.h"
#include "api/event_stream_call.h"
#include "support/command_calls.h"

namespace tavlo::testing {
namespace {

// Minimal arguments for one call of each streamed command. The cuid art1 given to the generate
// command is the artifactCuid that its progress payloads must carry.
const Json kChatArgs = {{"projectUuid", "p1"}, {"message", "hi"}};
const Json kGenerateArgs = {{"projectUuid", "p1"}, {"cuid", "art1"}};
const Json kResolveArgs = {{"input", "Acme"}};

// Dumps the payloads in the order events_named yields them. Json objects dump their keys sorted,
// so a payload sent as passages then documents is expected as documents then passages.
std::vector<std::string> payloads(const RecordingApp& app, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& e : app.events_named(name))
        out.push_back(e.payload.dump());
    return out;
}

// gtest builds a new fixture for each test, so events recorded by one test are not in the next
// one's counts, and checks on events.size() can use absolute numbers.
struct StreamFixture : ::testing::Test {
    TestContext test;
    void SetUp() override { test.sign_in(); }
    // Installs the script before making the call, because the command consumes the stream while
    // call_command is running. With no ending the body simply finishes after the last chunk.
    Result<Json> run(std::string_view command, const Json& args, int status, std::vector<std::string> chunks,
                     std::optional<HttpFailure> ending = std::nullopt) {
        test.http.responder = serve_chunks(status, std::move(chunks), std::move(ending));
        return call_command(test, command, args);
    }
};

// The command keeps the newest done, so n goes from 1 to 2, and a CRLF block counts like an LF
// one. The data oops is not JSON, so that activity is dropped without failing the stream, and the
// message and error blocks change nothing.
TEST_F(StreamFixture, ResolveEmitsActivityAndAnswersTheLastDone) {
    auto result = run("resolve_entity", kResolveArgs, 200,
                      {"event: activity\ndata: {\"step\":\"search\"}\n\nevent: activity\ndata: oops\n\n",
                       "event: done\ndata: {\"n\":1}\n\nevent: message\ndata: {}\n\nevent: error\ndata: {\"message\":\"x\"}\n\n",
                       "event: done\r\ndata: {\"n\":2}\r\n\r\n"});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->dump(), R"({"n":2})");
    EXPECT_EQ(payloads(test.app, "entity:resolve-activity"), std::vector<std::string>{R"({"step":"search"})"});
    // The total over all event names shows that the blocks dropped above did not reach the page
    // under another name either.
    EXPECT_EQ(test.app.events.size(), 1u);
    EXPECT_EQ(header(test.http.requests[0], "accept"), "text/event-stream");
}

TEST_F(StreamFixture, EventsReachThePageBeforeTheBodyEnds) {
    size_t seen_before_last_chunk = 0;
    // The callbacks are driven by hand, head first and then the chunks, so that the test can look
    // at the app between two chunks of one response.
    test.http.responder = [&](const HttpRequest& request) -> ScriptedTransport::Answer {
        request.on_head(200, {});
        request.on_body_chunk("event: delta\ndata: {\"text\":\"a\"}\n\n");
        // Read while the command is still waiting for its response. If events were held back until
        // the body ended, this would be 0 instead of 1.
        seen_before_last_chunk = test.app.events.size();
        request.on_body_chunk("event: done\ndata: {\"turn\":{}}\n\n");
        // The body field stays empty because the bytes have already gone through on_body_chunk.
        return HttpResponse{200, {}, "", request.url};
    };
    auto result = call_command(test, "project_chat", kChatArgs);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(seen_before_last_chunk, 1u);
}

// The first chunk ends inside a two-byte UTF-8 character (C3, then A9), so bytes have to be joined
// across chunks before the JSON is parsed. Event names are case-sensitive: DELTA is not forwarded
// as a delta.
TEST_F(StreamFixture, ChatForwardsItsThreeEventsOnly) {
    auto result = run("project_chat", kChatArgs, 200,
                      {"event: retrieval\ndata: {\"passages\":3,\"documents\":1}\n\n"
                       "event: delta\ndata: {\"text\":\"caf\xC3",
                       "\xA9\"}\n\nevent: citation\ndata: {\"citation\":{\"index\":1}}\n\nevent: DELTA\ndata: {}\n\n"
                       "event: done\ndata: null\n\n"});
    ASSERT_TRUE(result.ok()) << result.error();
    // A done whose data is null is a real result, unlike a stream with no done, which fails.
    EXPECT_TRUE(result->is_null());
    // The hex escapes need an ordinary literal, since a raw string would keep the backslashes as
    // text.
    EXPECT_EQ(payloads(test.app, "project:chat-delta"), std::vector<std::string>{"{\"text\":\"caf\xC3\xA9\"}"});
    EXPECT_EQ(payloads(test.app, "project:chat-citation"), std::vector<std::string>{R"({"citation":{"index":1}})"});
    EXPECT_EQ(payloads(test.app, "project:chat-retrieval"), std::vector<std::string>{R"({"documents":1,"passages":3})"});
    EXPECT_EQ(test.app.events.size(), 3u);
}

// One row of the outcome table. An empty chunks list stands for a response with a head and no body
// bytes.
struct Outcome {
    const char* command;
    std::vector<std::string> chunks;
    std::string expected;  // the answer as JSON, or "!" + the error text
};

TEST_F(StreamFixture, WhichOutcomeWins) {
    // For chat and generation an error beats a done on either side of it, and its message is used
    // only if it is a non-empty string; otherwise the command's own text applies. Among several
    // done blocks the last wins. A block counts only once a blank line closes it, and a done
    // without data gives no result. The lookup ignores error blocks, so it reports a missing
    // result instead.
    const Outcome cases[] = {
        {"project_chat", {"event: done\ndata: 1\n\nevent: done\ndata: 2\n\n"}, "2"},
        {"project_chat", {"event: done\ndata: 1\n\nevent: error\ndata: {\"message\":\"late\"}\n\n"}, "!late"},
        {"project_chat", {"event: error\ndata: {\"message\":\"first\"}\n\nevent: done\ndata: 1\n\n"}, "!first"},
        {"project_chat", {"event: error\ndata: \"bare\"\n\n"}, "!The chat request failed"},
        {"project_chat", {"event: error\ndata: {\"message\":3}\n\n"}, "!The chat request failed"},
        {"project_chat", {"event: error\ndata: {\"message\":\"\"}\n\n"}, "!The chat request failed"},
        {"project_chat", {"event: done\ndata: {\"x\":1}\n"}, "!the answer ended without a result"},
        {"project_chat", {"{\"turn\":1}"}, "!the answer ended without a result"},
        {"project_chat", {}, "!the answer ended without a result"},
        {"project_chat", {"event: done\n\n"}, "!the answer ended without a result"},
        {"artifact_generate", {"event: error\ndata: {}\n\nevent: done\ndata: 1\n\n"}, "!The document could not be written"},
        {"artifact_generate", {"event: done\ndata: 1\n\nevent: done\ndata: {\"ok\":true}\n\n"}, R"({"ok":true})"},
        {"artifact_generate", {"event: done\ndata:\n\n"}, "!The document ended without a result"},
        {"resolve_entity", {"event: error\ndata: {\"message\":\"ignored\"}\n\n"}, "!the lookup ended without a result"},
        {"resolve_entity", {"event: done\ndata: {\"x\":1}"}, "!the lookup ended without a result"},
    };
    for (const auto& c : cases) {
        // The row without chunks has no element 0, hence the empty check before indexing.
        SCOPED_TRACE(std::string(c.command) + " " + (c.chunks.empty() ? "" : c.chunks[0]));
        // A new context for each row keeps the answer and events of one case out of the next.
        TestContext fresh;
        fresh.sign_in();
        fresh.http.responder = serve_chunks(200, c.chunks);
        // The conversion to std::string makes this a comparison of text; two const char pointers
        // would be compared by address.
        Json args = std::string(c.command) == "project_chat" ? kChatArgs
                    : std::string(c.command) == "artifact_generate" ? kGenerateArgs
                                                                    : kResolveArgs;
        auto result = call_command(fresh, c.command, args);
        // The marker is stripped before comparing, so "!late" expects the error text "late". The
        // streamed dump is evaluated only when the assertion fails, which is when a result exists
        // to dump.
        if (c.expected[0] == '!') {
            ASSERT_FALSE(result.ok()) << result->dump();
            EXPECT_EQ(result.error(), c.expected.substr(1));
        } else {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result->dump(), c.expected);
        }
    }
}

TEST_F(StreamFixture, A204WithoutBodyHasNoResult) {
    // A 204 is a success status, so it does not take the failed-status path. It ends like a stream
    // that never sent a done.
    test.http.answers.push_back(HttpResponse{204, {}, "", ""});
    auto result = call_command(test, "resolve_entity", kResolveArgs);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the lookup ended without a result");
}

// Seven blocks go in and five payloads come out: the array cannot be merged into an object and is
// dropped, and done becomes the answer. Null data still reports the event, with just the two added
// fields. A block without an event line is named message, the default of the event stream format.
TEST_F(StreamFixture, ArtifactProgressCarriesItsNameAndArtifact) {
    auto result = run("artifact_generate", kGenerateArgs, 200,
                      {"event: section\ndata: {\"key\":\"intro\"}\n\n", "data: {\"x\":1}\n\n",
                       "event: delta\ndata: null\n\n",
                       "event: delta\ndata: {\"event\":\"spoofed\",\"artifactCuid\":\"other\",\"markdown\":\"# A\"}\n\n",
                       "event: delta\ndata: [1,2]\n\nevent: section-done\ndata: {\"key\":\"intro\"}\n\n",
                       "event: done\ndata: {\"artifact\":{\"cuid\":\"art1\"}}\n\n"});
    ASSERT_TRUE(result.ok()) << result.error();
    // The command's own event and artifactCuid replace equal keys in the data, so "spoofed" and
    // "other" become "delta" and "art1" while markdown is kept. The parentheses stop the macro
    // from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(payloads(test.app, "artifact:progress"),
              (std::vector<std::string>{
                  R"({"artifactCuid":"art1","event":"section","key":"intro"})",
                  R"({"artifactCuid":"art1","event":"message","x":1})",
                  R"({"artifactCuid":"art1","event":"delta"})",
                  R"({"artifactCuid":"art1","event":"delta","markdown":"# A"})",
                  R"({"artifactCuid":"art1","event":"section-done","key":"intro"})",
              }));
}

TEST_F(StreamFixture, FailedStatusForms) {
    struct Case {
        const char* command;
        int status;
        std::string body;
        std::string expected;
    };
    // Chat and generation show the service's error message, and fall back to their own text when
    // it is empty. A body without an error object, be it HTML or {}, gives the path and status
    // instead. The lookup does not unpack the message: it gives path, status and the raw body.
    const Case cases[] = {
        {"project_chat", 401, R"({"error":{"code":"UNAUTHORIZED","message":"Session expired"}})", "Session expired"},
        {"project_chat", 400, R"({"error":{"message":""}})", "The chat request failed"},
        {"project_chat", 502, "<html><body>Bad gateway</body></html>", "/v1/projects/chat returned 502 Bad Gateway"},
        {"project_chat", 599, "{}", "/v1/projects/chat returned 599 <unknown status code>"},
        {"artifact_generate", 409, R"({"error":{"message":"Already writing"}})", "Already writing"},
        {"artifact_generate", 500, R"({"error":{"message":""}})", "The document could not be written"},
        {"artifact_generate", 502, "<html/>", "/v1/artifacts/generate returned 502 Bad Gateway"},
        {"resolve_entity", 404, R"({"error":{"message":"nope"}})",
         R"(/v1/entities/resolve returned 404 Not Found: {"error":{"message":"nope"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TestContext fresh;
        fresh.sign_in();
        // Cutting the body in two means that neither half parses alone, so the message is found
        // only if the chunks of a failed response are collected first.
        size_t half = c.body.size() / 2;
        fresh.http.responder = serve_chunks(c.status, {c.body.substr(0, half), c.body.substr(half)});
        Json args = std::string(c.command) == "project_chat" ? kChatArgs
                    : std::string(c.command) == "artifact_generate" ? kGenerateArgs
                                                                    : kResolveArgs;
        auto result = call_command(fresh, c.command, args);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.expected);
        EXPECT_TRUE(fresh.app.events.empty());
    }
}

TEST_F(StreamFixture, ErrorBodyReadIsBounded) {
    size_t delivered = 0;
    // Offers up to 1024 chunks of 16 KiB, 16 MiB in all, and stops as soon as the callback returns
    // false, which is how the command refuses more data.
    test.http.responder = [&](const HttpRequest& request) -> ScriptedTransport::Answer {
        request.on_head(500, {});
        std::string chunk(16 * 1024, 'x');
        for (int i = 0; i < 1024 && request.on_body_chunk(chunk); ++i)
            delivered += chunk.size();
        return HttpResponse{500, {}, "", request.url};
    };
    auto result = call_command(test, "resolve_entity", kResolveArgs);
    ASSERT_FALSE(result.ok());
    // Only accepted chunks were counted; the one that was refused is not in the sum.
    EXPECT_LE(delivered, kMaxErrorBodyBytes);
    // The length matches exactly, so an oversized body is cut at the limit and its beginning is
    // still shown, not dropped as a whole.
    EXPECT_EQ(result.error().size(), std::string("/v1/entities/resolve returned 500 Internal Server Error: ").size() +
                                         kMaxErrorBodyBytes);
}

TEST_F(StreamFixture, UnendingBlockFailsTheStream) {
    size_t chunks_taken = 0;
    test.http.responder = [&](const HttpRequest& request) -> ScriptedTransport::Answer {
        request.on_head(200, {});
        // One complete delta, then a done whose string and block never close. The parser has to
        // hold everything that follows while it waits for a blank line.
        request.on_body_chunk("event: delta\ndata: {\"text\":\"a\"}\n\nevent: done\ndata: \"");
        std::string chunk(256 * 1024, 'x');
        // At most 1000 chunks of 256 KiB, 250 MiB, would be sent. Stopping below 1000 proves that
        // the callback refused data and that the loop did not just run out.
        while (chunks_taken < 1000 && request.on_body_chunk(chunk))
            ++chunks_taken;
        return HttpResponse{200, {}, "", request.url};
    };
    auto result = call_command(test, "project_chat", kChatArgs);
    ASSERT_FALSE(result.ok());
    // The scripted response itself ends as a normal 200, so this failure comes from the size of
    // the block. Searching backwards from position 0 makes rfind a prefix test.
    EXPECT_EQ(result.error().rfind("stream failed: ", 0), 0u) << result.error();
    EXPECT_LT(chunks_taken, 1000u);
    EXPECT_EQ(test.app.events_named("project:chat-delta").size(), 1u);
}

// Six runs, two kinds of failure for three commands. A complete done was received in each, yet the
// answer is the failure, since a broken stream could still have brought an error or a later done.
TEST_F(StreamFixture, CutConnectionAndTimeOutWinOverADone) {
    for (bool timed_out : {false, true}) {
        for (const char* command : {"project_chat", "artifact_generate", "resolve_entity"}) {
            SCOPED_TRACE(std::string(command) + (timed_out ? " timed out" : " cut"));
            TestContext fresh;
            fresh.sign_in();
            HttpFailure cut{timed_out ? "Timeout was reached: Operation timed out after 300000 milliseconds"
                                      : "Transferred a partial file: connection closed",
                            true, timed_out};
            // The chunks hold both an activity and a delta, so each command has something it
            // forwards before the cut. The last chunk stops inside an event line and is never
            // dispatched.
            fresh.http.responder = serve_chunks(
                200, {"event: activity\ndata: {}\n\nevent: delta\ndata: {}\n\nevent: done\ndata: {\"ok\":1}\n\n", "event: de"},
                cut);
            Json args = std::string(command) == "project_chat" ? kChatArgs
                        : std::string(command) == "artifact_generate" ? kGenerateArgs
                                                                      : kResolveArgs;
            auto result = call_command(fresh, command, args);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), "stream failed: " + cut.text);
            EXPECT_FALSE(fresh.app.events.empty());  // what was emitted stays delivered
        }
    }
}

TEST_F(StreamFixture, NoResponseHeadIsARequestFailure) {
    // The connection fails before any head arrives, so the text starts with "request failed", not
    // with the "stream failed" of a response that broke off midway.
    test.http.answers.push_back(HttpFailure{"Couldn't connect to server: Connection refused", false, false});
    auto result = call_command(test, "artifact_generate", kGenerateArgs);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "request failed: Couldn't connect to server: Connection refused");
}

TEST_F(StreamFixture, SignedOutSendsNothing) {
    // SetUp has already signed in the fixture's own context, so this test needs another one. It is
    // shared by the three calls, and its request list must still be empty after the last.
    TestContext signed_out;
    for (const char* command : {"project_chat", "artifact_generate", "resolve_entity"}) {
        Json args = std::string(command) == "project_chat" ? kChatArgs
                    : std::string(command) == "artifact_generate" ? kGenerateArgs
                                                                  : kResolveArgs;
        auto result = call_command(signed_out, command, args);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "not signed in");
    }
    EXPECT_TRUE(signed_out.http.requests.empty());
}

}  // namespace
}  // namespace tavlo::testing
