#pragma once
// Native events on their way to the page. Emitters on any thread append to one queue; the first
// append after a delivery schedules a single main-loop dispatch, which hands everything queued so far
// to the page in one script. A stream of thousands of events a second thus costs one script
// evaluation per main-loop iteration instead of one per event, and order is kept end to end.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "common/json.h"

namespace tavlo::platform {

class EventBatcher {
public:
    // Receives, on the main thread, one script that delivers a batch of events in emission order.
    using Deliver = std::function<void(const std::string& script)>;

    explicit EventBatcher(Deliver deliver);
    EventBatcher(const EventBatcher&) = delete;
    EventBatcher& operator=(const EventBatcher&) = delete;

    // Callable from any thread. The payload is serialised here, on the emitting thread.
    void push(std::string_view event, const Json& payload);
    // The same with the payload already JSON text (valid UTF-8 that parse_json accepts).
    void push_json_text(std::string_view event, std::string_view payload);

private:
    void flush();

    Deliver m_deliver;
    std::mutex m_mutex;
    std::string m_entries;  // "[name,payload]" items joined by commas, oldest first
    bool m_flush_scheduled = false;
};

// The page-side function (installed by the bridge script) that receives a batch.
inline constexpr std::string_view kDeliverEventsFunction = "__tavloDeliverEvents";

}  // namespace tavlo::platform
