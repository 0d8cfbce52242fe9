#include "api/event_stream.h"

#include "common/utf8_text.h"

namespace tavlo {

namespace {

bool starts_with(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}  // namespace

EventStreamReader::EventStreamReader(DataLineRule rule, EventSink sink) : m_rule(rule), m_sink(std::move(sink)) {}

Result<void> EventStreamReader::feed(std::string_view chunk) {
    m_buffer.append(chunk);
    for (;;) {
        size_t lf = m_buffer.find('\n', m_scan_from);
        if (lf == std::string::npos) {
            m_scan_from = m_buffer.size();
            break;
        }
        // A block end is LF LF or LF CR LF; wait for more bytes when they cannot decide yet.
        size_t end = std::string::npos;
        if (lf + 1 >= m_buffer.size()) {
            m_scan_from = lf;
            break;
        }
        if (m_buffer[lf + 1] == '\n') {
            end = lf + 1;
        } else if (m_buffer[lf + 1] == '\r') {
            if (lf + 2 >= m_buffer.size()) {
                m_scan_from = lf;
                break;
            }
            if (m_buffer[lf + 2] == '\n')
                end = lf + 2;
        }
        if (end == std::string::npos) {
            m_scan_from = lf + 1;
            continue;
        }
        std::string_view block(m_buffer.data() + m_block_start, end + 1 - m_block_start);
        m_block_start = end + 1;
        m_scan_from = m_block_start;
        read_block(block);
    }
    // Drop what has been read once it outweighs the rest, so the buffer stays linear in cost.
    if (m_block_start > 0 && m_block_start >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_block_start);
        m_scan_from -= m_block_start;
        m_block_start = 0;
    }
    if (unfinished_bytes() > kMaxUnfinishedBlock)
        return fail("an event block grew past " + std::to_string(kMaxUnfinishedBlock / (1024 * 1024)) +
                    " MiB without ending");
    return {};
}

void EventStreamReader::read_block(std::string_view raw_block) {
    // Blocks are cut on bytes and a line feed never occurs inside a multi-byte character, so a
    // character split across chunks is whole here.
    std::string block = decode_utf8_lossy(raw_block);
    std::string name = "message";
    std::string data;
    std::string_view rest(block);
    while (!rest.empty()) {
        size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (starts_with(line, "event:")) {
            name = std::string(trim_unicode_space(line.substr(6)));
        } else if (starts_with(line, "data:")) {
            std::string_view value = line.substr(5);
            if (m_rule == DataLineRule::TrimWhiteSpace)
                value = trim_unicode_space(value);
            else if (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            data.append(value);
        }
    }
    if (data.empty())
        return;
    auto parsed = parse_json(data);
    if (!parsed.ok())
        return;
    m_sink(StreamEvent{std::move(name), parsed.release_value()});
}

}  // namespace tavlo
