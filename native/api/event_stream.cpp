#include "api/event_stream.h"

#include <cstring>

#include "common/utf8_text.h"

namespace tavlo {

namespace {

// A byte-order mark may open the stream; it is not part of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The index in `bytes` of the last byte of the first block end (LF LF or LF CR LF), where `before`
// holds the bytes of the unfinished block that came earlier; npos when the bytes so far cannot tell.
size_t find_block_end(std::string_view before, std::string_view bytes) {
    // An end that began in the earlier bytes.
    if (before.ends_with('\n')) {
        if (bytes.starts_with('\n'))
            return 0;
        if (bytes.starts_with("\r\n"))
            return 1;
    } else if (before.ends_with("\n\r") && bytes.starts_with('\n')) {
        return 0;
    }
    size_t from = 0;
    while (from < bytes.size()) {
        const void* found = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
        if (!found)
            return std::string_view::npos;
        size_t lf = static_cast<const char*>(found) - bytes.data();
        if (lf + 1 >= bytes.size())
            return std::string_view::npos;
        if (bytes[lf + 1] == '\n')
            return lf + 1;
        if (bytes[lf + 1] == '\r') {
            if (lf + 2 >= bytes.size())
                return std::string_view::npos;
            if (bytes[lf + 2] == '\n')
                return lf + 2;
        }
        from = lf + 1;
    }
    return std::string_view::npos;
}

// Unicode white space at either end is dropped. Spaces and tabs go first, so the common cases ("event:
// delta", "data: {...}") are decided from two bytes without a Unicode lookup.
std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    auto plain = [](char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x80; };
    if (text.empty() || (plain(text.front()) && plain(text.back())))
        return text;
    return trim_unicode_space(text);
}

}  // namespace

EventStreamReader::EventStreamReader(DataLineRule rule, EventSink sink) : m_rule(rule), m_sink(std::move(sink)) {}

Result<void> EventStreamReader::feed(std::string_view chunk) {
    if (!m_start_checked) {
        m_buffer.append(chunk);
        if (m_buffer.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(m_buffer))
            return {};  // too few bytes to tell yet
        m_start_checked = true;
        std::string opening = std::move(m_buffer);
        m_buffer.clear();
        return feed(std::string_view(opening).substr(opening.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0));
    }
    // Blocks that lie wholly inside the chunk are read where they are; only an unfinished block is
    // kept, and completed from the next chunks.
    while (!chunk.empty()) {
        size_t end = find_block_end(m_buffer, chunk);
        if (end == std::string_view::npos) {
            m_buffer.append(chunk);
            break;
        }
        if (m_buffer.empty()) {
            read_block(chunk.substr(0, end + 1));
        } else {
            m_buffer.append(chunk.substr(0, end + 1));
            read_block(m_buffer);
            m_buffer.clear();
        }
        chunk.remove_prefix(end + 1);
    }
    if (unfinished_bytes() > kMaxUnfinishedBlock)
        return fail("an event block grew past " + std::to_string(kMaxUnfinishedBlock / (1024 * 1024)) +
                    " MiB without ending");
    return {};
}

void EventStreamReader::read_block(std::string_view raw_block) {
    // Blocks are cut on bytes and a line feed never occurs inside a multi-byte character, so a
    // character split across chunks is whole here. Only a malformed block is copied.
    std::string repaired;
    std::string_view block = raw_block;
    if (!is_valid_utf8(raw_block)) {
        repaired = decode_utf8_lossy(raw_block);
        block = repaired;
    }
    std::string_view name = "message";
    // The data stays a view of its one line; only a block of several data lines is joined in m_data.
    std::string_view data;
    bool joined = false;
    std::string_view rest = block;
    while (!rest.empty()) {
        size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with("data:")) {
            std::string_view value = line.substr(5);
            if (m_rule == DataLineRule::TrimWhiteSpace)
                value = trim(value);
            else if (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            if (data.empty()) {
                data = value;
            } else {
                if (!joined) {
                    m_data.assign(data);
                    joined = true;
                }
                m_data.append(value);
                data = m_data;
            }
        } else if (line.starts_with("event:")) {
            name = trim(line.substr(6));
        }
    }
    if (data.empty() || !is_json(data))
        return;
    m_sink(StreamEvent{name, data});
}

Json StreamEvent::value() const {
    auto parsed = parse_json(data);
    return parsed.ok() ? parsed.release_value() : Json();  // the reader hands out only data that parses
}

}  // namespace tavlo
