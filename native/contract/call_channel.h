#pragma once
// One page call's own ordered messages (a download's progress, say). The page names the channel with
// a number in the call's arguments; each message travels as the event "channel:message"
// {id, index, message}, and close() sends the last one, {id, index, end: true}. The page settles a
// successful call only after it has seen that end, so every message reaches the call's callback
// before the call's answer, whatever the order in which events and answers cross the bridge.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace tavlo {

class AppHandle;

inline constexpr std::string_view kChannelEvent = "channel:message";

class CallChannel {
public:
    CallChannel(AppHandle& app, uint64_t id) : m_app(app), m_id(id) {}
    ~CallChannel() { close(); }
    CallChannel(const CallChannel&) = delete;
    CallChannel& operator=(const CallChannel&) = delete;

    // The channel a call's arguments name under `key`; an error when it is missing or not a number.
    static Result<std::shared_ptr<CallChannel>> from_args(AppHandle& app, const Json& args,
                                                          std::string_view key = "onEvent");

    // Callable from any thread; messages keep the order of the calls. Nothing is sent after close().
    void send(const Json& message);
    // Sends the end once; later calls do nothing. The owner closes before it answers the call.
    void close();

private:
    AppHandle& m_app;
    uint64_t m_id;
    std::atomic<uint64_t> m_next_index{0};
    std::atomic<bool> m_closed{false};
};

}  // namespace tavlo
