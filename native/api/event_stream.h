#pragma once
// The one reader of the service's server-sent event streams. It is fed the body in chunks of bytes as
// they arrive (cut anywhere: inside a UTF-8 character, between CR and LF) and hands out each complete
// event at once, in stream order. It does no I/O, so tests, the fuzzer and the benchmark drive it
// directly.
//
// Framing: a block ends at a line feed followed by a line feed or by CR LF. Inside a block, "event:"
// names the event ("message" when absent) and the "data:" lines, joined with nothing between them,
// form the data, parsed as JSON. Comments, "id:", "retry:" and unknown fields are ignored; so are
// blocks whose data is empty or not JSON. An unfinished block at the end of the body is dropped. One
// byte-order mark at the very start of the stream is skipped.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace tavlo {

// How the rest of a "data:" line becomes data; the streams of the service differ here.
enum class DataLineRule {
    TrimWhiteSpace,      // Unicode white space removed at both ends
    DropOneLeadingSpace, // one space after the colon removed, nothing else
};

// One event as the sink sees it. Both texts point into the reader's buffers and last only for the
// sink's call; the data is known to parse as JSON, so a command that only passes it on never builds
// the value.
struct StreamEvent {
    std::string_view name;
    std::string_view data;

    Json value() const;  // the data parsed
};

class EventStreamReader {
public:
    // An unfinished block larger than this ends the stream with an error: a service that never closes
    // a block must not grow our memory without bound.
    static constexpr size_t kMaxUnfinishedBlock = 4 * 1024 * 1024;

    using EventSink = std::function<void(const StreamEvent&)>;

    EventStreamReader(DataLineRule rule, EventSink sink);

    // Appends a chunk and hands every block it completes to the sink before returning. Fails (and then
    // must not be fed again) when the unfinished block outgrows kMaxUnfinishedBlock; the text is the
    // cause, without the "stream failed: " prefix the caller adds.
    Result<void> feed(std::string_view chunk);

    // Bytes received but not yet cut off as a block (what the end of the body drops).
    size_t unfinished_bytes() const { return m_buffer.size(); }

private:
    void read_block(std::string_view block);

    DataLineRule m_rule;
    EventSink m_sink;
    std::string m_buffer;          // the unfinished block (only ever one)
    bool m_start_checked = false;  // whether a leading byte-order mark has been looked for
    std::string m_data;            // the data of a block of several data lines, kept for its capacity
};

}  // namespace tavlo
