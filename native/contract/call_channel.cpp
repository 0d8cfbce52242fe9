#include "contract/call_channel.h"

#include "contract/app_handle.h"

namespace tavlo {

Result<std::shared_ptr<CallChannel>> CallChannel::from_args(AppHandle& app, const Json& args, std::string_view key) {
    std::string name(key);
    if (!args.is_object() || !args.contains(name) || !args[name].is_number_integer() || args[name].get<int64_t>() < 0)
        return fail("invalid args `" + name + "`: expected a channel number");
    return std::make_shared<CallChannel>(app, args[name].get<uint64_t>());
}

void CallChannel::send(const Json& message) {
    if (m_closed.load())
        return;
    // A failed emission means there is no page left to hear it; the call goes on regardless.
    (void)m_app.emit(kChannelEvent, Json{{"id", m_id}, {"index", m_next_index++}, {"message", message}});
}

void CallChannel::close() {
    if (m_closed.exchange(true))
        return;
    (void)m_app.emit(kChannelEvent, Json{{"id", m_id}, {"index", m_next_index++}, {"end", true}});
}

}  // namespace tavlo
