#pragma once
// The one streamed service call, shared by the commands whose answer is an event stream
// (company resolution, project chat, artifact generation). It sends an authenticated POST asking for
// "text/event-stream", feeds the body to the EventStreamReader as it arrives, lets the command act on
// each event at once, and answers the result of the last "done" event when the body ends.
//
// Failure texts, in the order they can occur:
//   the token error unchanged; "request failed: " + cause (no response head);
//   a failed status (see FailedStatusForm); "stream failed: " + cause (reading the body failed, the
//   time-out ran out mid-stream, or a block grew past the reader's bound), which wins over any event;
//   a remembered "error" event (when the command has them), which wins over "done";
//   the command's missing-result text.

#include <chrono>
#include <functional>
#include <string_view>

#include "api/event_stream.h"
#include "common/json.h"
#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

// What a status outside 200-299 turns into.
enum class FailedStatusForm {
    StatusAndBodyText,      // path " returned " status ": " body text
    ServiceMessageOrStatus, // the body's error.message, else path " returned " status
};

// Whether "error" events fail the call.
enum class ErrorEvents {
    Ignored,
    FailTheCall,  // the last one's data.message (else the generic text) wins over any "done"
};

struct EventStreamCallSpec {
    std::string_view path;
    std::chrono::seconds timeout;
    DataLineRule data_rule;
    FailedStatusForm failed_status;
    ErrorEvents error_events;
    std::string_view missing_result_text;
    // Stands in for a service error message that is missing or empty.
    std::string_view generic_failure_text;
};

// At most this much of a failed answer's body is read; the rest is left unread.
inline constexpr size_t kMaxErrorBodyBytes = 64 * 1024;

// Called for every event other than "done" (and "error" when the stream has error events), in stream
// order, while the body is still arriving.
using StreamEventAction = std::function<void(const StreamEvent&)>;

Result<Json> run_event_stream_call(CommandContext& context, const EventStreamCallSpec& spec, const Json& body,
                                   const StreamEventAction& on_event);

}  // namespace tavlo
