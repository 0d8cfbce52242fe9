// The event-stream reader on its own: fixture streams give the same events whatever the chunking,
// and the framing rules hold (LF and CRLF, comments, unknown fields, split characters, the bound).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/event_stream.h"

namespace tavlo::testing {
namespace {

// Cuts byte streams into pieces, feeds them to EventStreamReader and compares what comes out.
// replay does one such run and returns a Read with the events, whether a feed failed and how many
// bytes were left over. The fixtures supply the streams with their expected events, and the split
// test compares each cut version with the uncut one. The remaining tests check the white space
// rules or drive a reader directly, where the moment of an event, the size bound or deep nesting
// matters.
struct Read {
    std::vector<std::string> events;  // "name data"
    bool failed = false;
    size_t unfinished = 0;
    // All three fields take part, so a split that gives the right events but leaves a different
    // number of unfinished bytes still counts as a difference.
    bool operator==(const Read&) const = default;
};

// Feeds `bytes` cut at the given offsets (ascending) and records what comes out.
Read replay(DataLineRule rule, std::string_view bytes, const std::vector<size_t>& cuts) {
    Read read;
    // The value is parsed and dumped again, so expected events hold compact JSON with sorted keys,
    // not the raw data text. The callback writes to the local read, which outlives the reader.
    EventStreamReader reader(rule, [&](const StreamEvent& e) {
        read.events.push_back(std::string(e.name) + " " + e.value().dump());
    });
    size_t from = 0;
    auto feed = [&](size_t to) {
        // Once a feed has failed, later pieces are not offered to the reader, and the Read keeps
        // what came out before. A cut equal to the previous one feeds an empty piece, which must
        // change nothing.
        if (!read.failed && !reader.feed(bytes.substr(from, to - from)).ok())
            read.failed = true;
        from = to;
    };
    for (size_t cut : cuts)
        feed(cut);
    // This feeds the rest after the last cut, or the whole stream when there are no cuts.
    feed(bytes.size());
    read.unfinished = reader.unfinished_bytes();
    return read;
}

Read replay(DataLineRule rule, std::string_view bytes) { return replay(rule, bytes, {}); }

struct Fixture {
    const char* name;
    std::string bytes;
    std::vector<std::string> chat_events;  // under DropOneLeadingSpace
};

// An event comes out only if its block has a data line, the joined data parses as JSON and a blank
// line ends the block. In skipped_blocks the first block has no data and the second is not JSON,
// so both vanish; the third keeps its capital D, and the fourth has no name and becomes "message".
// In lone_cr_is_not_a_line_end the text up to CRLF is a single event line, so that block has no
// data, and its name does not carry over to the next one.
std::vector<Fixture> fixtures() {
    // The first two entries must remain the LF and CRLF forms of one stream, since
    // CrlfAndLfFramingReadAlike picks them by index.
    return {
        {"lf_framing",
         "event: delta\ndata: {\"text\":\"Hel\"}\n\nevent: delta\ndata: {\"text\":\"lo\"}\n\nevent: done\ndata: {\"turn\":1}\n\n",
         {"delta {\"text\":\"Hel\"}", "delta {\"text\":\"lo\"}", "done {\"turn\":1}"}},
        {"crlf_framing",
         "event: delta\r\ndata: {\"text\":\"Hel\"}\r\n\r\nevent: delta\r\ndata: {\"text\":\"lo\"}\r\n\r\nevent: done\r\ndata: {\"turn\":1}\r\n\r\n",
         {"delta {\"text\":\"Hel\"}", "delta {\"text\":\"lo\"}", "done {\"turn\":1}"}},
        {"comments_ids_unknown_fields",
         ": keep-alive\n\nid: 7\nretry: 100\nevent: citation\nfoo: bar\ndata\nDATA: {}\ndata: {\"citation\":{\"n\":1}}\n\n",
         {"citation {\"citation\":{\"n\":1}}"}},
        {"split_json_over_data_lines",
         "event: done\ndata: {\"a\":1,\ndata: \"b\":2}\n\n",
         {"done {\"a\":1,\"b\":2}"}},
        {"multibyte_characters", "event: delta\ndata: {\"text\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88\"}\n\n",
         {"delta {\"text\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88\"}"}},
        {"skipped_blocks",
         "event: done\n\nevent: delta\ndata: not json\n\nevent: Delta\ndata: {\"text\":\"x\"}\n\ndata: {\"m\":1}\n\n",
         {"Delta {\"text\":\"x\"}", "message {\"m\":1}"}},
        {"two_done_then_error",
         "event: done\ndata: 1\n\nevent:done\ndata:2\n\nevent:  error \ndata: {\"message\":\"boom\"}\n\n",
         {"done 1", "done 2", "error {\"message\":\"boom\"}"}},
        {"unterminated_last_block", "event: delta\ndata: {\"text\":\"a\"}\n\nevent: done\ndata: {\"x\":1}\n",
         {"delta {\"text\":\"a\"}"}},
        {"lone_cr_is_not_a_line_end", "event: delta\rdata: {}\r\r\n\ndata: 3\n\n", {"message 3"}},
        {"invalid_utf8_becomes_replacement", "data: \"\xFF\xC3\"\n\n", {"message \"\xEF\xBF\xBD\xEF\xBF\xBD\""}},
        {"empty_data_line_then_data", "data:\ndata: {\"a\":1}\n\n", {"message {\"a\":1}"}},
        {"event_name_with_tabs_and_unicode_space", "event:\t delta\t\xC2\xA0\ndata: 1\n\n", {"delta 1"}},
        {"blank_lines_before_first_block", "\n\n\r\n\r\nevent: done\ndata: null\n\n", {"done null"}},
        // One byte-order mark opening the stream is not part of the first line; a second one is.
        {"byte_order_mark_before_event", "\xEF\xBB\xBF" "event: delta\ndata: {\"text\":\"a\"}\n\n", {"delta {\"text\":\"a\"}"}},
        {"byte_order_mark_before_data", "\xEF\xBB\xBF" "data: 5\n\nevent: done\ndata: 6\n\n", {"message 5", "done 6"}},
        {"second_byte_order_mark_stays", "\xEF\xBB\xBF\xEF\xBB\xBF" "data: 5\n\ndata: 6\n\n", {"message 6"}},
        {"byte_order_mark_alone", "\xEF\xBB\xBF", {}},
    };
}

TEST(EventStreamReader, FixturesGiveTheSameEventsUnderEverySplit) {
    for (const auto& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        Read whole = replay(DataLineRule::DropOneLeadingSpace, fixture.bytes);
        // The expected events hold for the one-space rule only. Under the other rule the loops
        // below check just that splitting changes nothing against its own uncut reading.
        EXPECT_EQ(whole.events, fixture.chat_events);
        for (auto rule : {DataLineRule::DropOneLeadingSpace, DataLineRule::TrimWhiteSpace}) {
            Read reference = replay(rule, fixture.bytes);
            // Both ends are included: a cut at 0 gives an empty first piece and a cut at the full
            // size an empty last one.
            for (size_t i = 0; i <= fixture.bytes.size(); ++i)
                ASSERT_EQ(replay(rule, fixture.bytes, {i}), reference) << "cut at " << i;
            // Two neighbouring cuts put byte i in a piece of its own, for example the CR of a CRLF
            // or the middle byte of a three-byte character.
            for (size_t i = 0; i + 1 < fixture.bytes.size(); ++i)
                ASSERT_EQ(replay(rule, fixture.bytes, {i, i + 1}), reference) << "cuts at " << i << ", " << i + 1;
            std::vector<size_t> every_byte;
            // Starting at 1 leaves out the empty piece, so a stream of n bytes gets n - 1 cuts and
            // arrives as n pieces of one byte.
            for (size_t i = 1; i < fixture.bytes.size(); ++i)
                every_byte.push_back(i);
            ASSERT_EQ(replay(rule, fixture.bytes, every_byte), reference);
        }
    }
}

TEST(EventStreamReader, CrlfAndLfFramingReadAlike) {
    auto all = fixtures();
    EXPECT_EQ(replay(DataLineRule::DropOneLeadingSpace, all[0].bytes).events,
              replay(DataLineRule::DropOneLeadingSpace, all[1].bytes).events);
}

TEST(EventStreamReader, DataLineRulesDiffer) {
    std::string bytes = "event: delta\ndata:  \"x\"  \ndata:\n\n";
    // One space dropped: the rest still parses (JSON allows the white space around it).
    EXPECT_EQ(replay(DataLineRule::DropOneLeadingSpace, bytes).events, std::vector<std::string>{"delta \"x\""});
    // A string value keeps a second space only under the one-space rule.
    std::string spaced = "data:  {\"a\":\ndata:  \"b\"}\n\n";
    EXPECT_EQ(replay(DataLineRule::TrimWhiteSpace, spaced).events, std::vector<std::string>{"message {\"a\":\"b\"}"});
    // Data lines are joined with nothing between them. Dropping one space leaves "a and  b" with a
    // space before the b, which gives "a b"; trimming removes that space too and gives "ab".
    std::string string_value = "data:\"a\ndata:  b\"\n\n";
    EXPECT_EQ(replay(DataLineRule::DropOneLeadingSpace, string_value).events,
              std::vector<std::string>{"message \"a b\""});
    EXPECT_EQ(replay(DataLineRule::TrimWhiteSpace, string_value).events, std::vector<std::string>{"message \"ab\""});
    // Unicode white space around the event name is trimmed under both rules.
    std::string nbsp_name = "event:\xC2\xA0" "activity\xE3\x80\x80\ndata: {}\n\n";
    EXPECT_EQ(replay(DataLineRule::TrimWhiteSpace, nbsp_name).events, std::vector<std::string>{"activity {}"});
}

TEST(EventStreamReader, EventsLeaveAsSoonAsTheirBlockEnds) {
    std::vector<std::string> seen;
    EventStreamReader reader(DataLineRule::DropOneLeadingSpace, [&](const StreamEvent& e) { seen.emplace_back(e.name); });
    // This newline only ends the data line. The block is closed by the blank line that opens the
    // next feed, so no event may be seen yet.
    ASSERT_TRUE(reader.feed("event: delta\ndata: {}\n").ok());
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(reader.feed("\nevent: done\ndata: 1").ok());
    EXPECT_EQ(seen, std::vector<std::string>{"delta"});
    // What remains is the complete event line with its newline, 12 bytes, and the 7 bytes of the
    // data line still open, so 19 in total.
    EXPECT_EQ(reader.unfinished_bytes(), std::string("event: done\ndata: 1").size());
}

TEST(EventStreamReader, UnfinishedBlockIsBounded) {
    EventStreamReader reader(DataLineRule::DropOneLeadingSpace, [](const StreamEvent&) {});
    // The opened string never gets a line end, so no block can finish and every later byte has to
    // be held.
    ASSERT_TRUE(reader.feed("data: \"").ok());
    std::string mebibyte(1024 * 1024, 'x');
    Result<void> fed;
    // The loop stops at the first failed feed and gives up after five pieces, so the bound must be
    // reached by the time 5 MiB and the 7 opening bytes have been offered.
    for (int i = 0; i < 5 && fed.ok(); ++i)
        fed = reader.feed(mebibyte);
    ASSERT_FALSE(fed.ok());
    EXPECT_NE(fed.error().find("MiB"), std::string::npos);
}

TEST(EventStreamReader, ManySmallBlocksDoNotAccumulate) {
    size_t count = 0;
    EventStreamReader reader(DataLineRule::DropOneLeadingSpace, [&](const StreamEvent&) { ++count; });
    // Far more bytes than the bound, in complete blocks: the buffer must keep only the tail.
    std::string block = "event: delta\ndata: {\"text\":\"" + std::string(1000, 'a') + "\"}\n\n";
    // A block is 1032 bytes, so 6000 of them are about 5.9 MiB, more than the previous test lets
    // one block reach. The cut at 500 falls inside the run of a's, so each block spans two feeds.
    for (int i = 0; i < 6000; ++i)
        ASSERT_TRUE(reader.feed(block.substr(0, 500)).ok() && reader.feed(block.substr(500)).ok());
    EXPECT_EQ(count, 6000u);
    EXPECT_EQ(reader.unfinished_bytes(), 0u);
}

TEST(EventStreamReader, DeeplyNestedDataIsSkippedNotCrashed) {
    std::vector<std::string> seen;
    EventStreamReader reader(DataLineRule::DropOneLeadingSpace, [&](const StreamEvent& e) { seen.emplace_back(e.name); });
    // The brackets balance, so this is well-formed JSON that is merely 100000 levels deep. The
    // feed must still succeed and only this event may be lost.
    std::string deep = "event: delta\ndata: " + std::string(100000, '[') + std::string(100000, ']') + "\n\n";
    ASSERT_TRUE(reader.feed(deep).ok());
    // The reader has to go on working after the skipped block. The brackets here are text inside a
    // string and open no levels.
    ASSERT_TRUE(reader.feed("event: done\ndata: {\"s\":\"[[[[\"}\n\n").ok());
    EXPECT_EQ(seen, std::vector<std::string>{"done"});
}

}  // namespace
}  // namespace tavlo::testing
