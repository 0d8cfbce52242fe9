#include "platform/linux/event_batcher.h"

#include "platform/linux/main_thread.h"

namespace tavlo::platform {

EventBatcher::EventBatcher(Deliver deliver) : m_deliver(std::move(deliver)) {}

void EventBatcher::push(std::string_view event, const Json& payload) { push_json_text(event, to_compact_json(payload)); }

void EventBatcher::push_json_text(std::string_view event, std::string_view payload) {
    std::string entry = "[" + to_compact_json(Json(std::string(event))) + ",";
    entry += payload;
    entry += ']';
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_entries.empty())
            m_entries += ',';
        m_entries += entry;
        schedule = !std::exchange(m_flush_scheduled, true);
    }
    if (schedule)
        post_to_main([this] { flush(); });
}

void EventBatcher::flush() {
    std::string entries;
    {
        std::lock_guard lock(m_mutex);
        entries.swap(m_entries);
        m_flush_scheduled = false;
    }
    if (entries.empty())
        return;
    // The batch travels as one JSON text that the page parses: an object literal would treat a
    // "__proto__" key in a payload specially, JSON.parse does not.
    std::string script = "window.";
    script += kDeliverEventsFunction;
    script += " && window.";
    script += kDeliverEventsFunction;
    script += "(";
    script += to_compact_json(Json("[" + entries + "]"));
    script += ");";
    m_deliver(script);
}

}  // namespace tavlo::platform
