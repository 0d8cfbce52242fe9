#include "common/json.h"

#include <charconv>
#include <optional>

#include "common/utf8_text.h"

namespace tavlo {

namespace {

// A recursive-descent reader of the subset of JSON that service streams are made of. It never reports
// an error: where the text leaves the subset, or is not JSON, it declines and the full parser decides,
// so its answers can only ever equal nlohmann's. It mirrors nlohmann's choices: a non-negative integer
// is unsigned, a negative one signed, and a repeated key keeps its last value.
class DirectReader {
public:
    explicit DirectReader(std::string_view text) : m_text(text) {}

    std::optional<Json> document() {
        skip_space();
        std::optional<Json> value = read_value(0);
        skip_space();
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    bool at_end() const { return m_at >= m_text.size(); }
    char peek() const { return m_text[m_at]; }

    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
            ++m_at;
    }

    bool take(char c) {
        if (at_end() || peek() != c)
            return false;
        ++m_at;
        return true;
    }

    bool take_word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    std::optional<Json> read_value(int depth) {
        if (at_end())
            return std::nullopt;
        switch (peek()) {
        case '{': return depth < kMaxJsonDepth ? read_object(depth + 1) : std::nullopt;
        case '[': return depth < kMaxJsonDepth ? read_array(depth + 1) : std::nullopt;
        case '"': {
            std::optional<std::string> text = read_string();
            if (!text)
                return std::nullopt;
            return Json(std::move(*text));
        }
        case 't': return take_word("true") ? std::optional<Json>(true) : std::nullopt;
        case 'f': return take_word("false") ? std::optional<Json>(false) : std::nullopt;
        case 'n': return take_word("null") ? std::optional<Json>(nullptr) : std::nullopt;
        default: return read_integer();
        }
    }

    std::optional<Json> read_object(int depth) {
        ++m_at;  // {
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        skip_space();
        if (take('}'))
            return object;
        for (;;) {
            skip_space();
            std::optional<std::string> key = read_string();
            if (!key)
                return std::nullopt;
            skip_space();
            if (!take(':'))
                return std::nullopt;
            skip_space();
            std::optional<Json> value = read_value(depth);
            if (!value)
                return std::nullopt;
            members.insert_or_assign(std::move(*key), std::move(*value));
            skip_space();
            if (take('}'))
                return object;
            if (!take(','))
                return std::nullopt;
        }
    }

    std::optional<Json> read_array(int depth) {
        ++m_at;  // [
        Json array = Json::array();
        auto& items = array.get_ref<Json::array_t&>();
        skip_space();
        if (take(']'))
            return array;
        for (;;) {
            skip_space();
            std::optional<Json> value = read_value(depth);
            if (!value)
                return std::nullopt;
            items.push_back(std::move(*value));
            skip_space();
            if (take(']'))
                return array;
            if (!take(','))
                return std::nullopt;
        }
    }

    // A string of well-formed UTF-8 with the short escapes; \u escapes are left to the full parser.
    std::optional<std::string> read_string() {
        if (!take('"'))
            return std::nullopt;
        std::string out;
        size_t run = m_at;
        for (;;) {
            if (at_end())
                return std::nullopt;
            auto byte = static_cast<unsigned char>(peek());
            if (byte == '"') {
                out.append(m_text.substr(run, m_at - run));
                ++m_at;
                return out;
            }
            if (byte < 0x20)
                return std::nullopt;
            if (byte == '\\') {
                out.append(m_text.substr(run, m_at - run));
                if (m_at + 1 >= m_text.size())
                    return std::nullopt;
                char escaped = m_text[m_at + 1];
                switch (escaped) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return std::nullopt;
                }
                m_at += 2;
                run = m_at;
                continue;
            }
            if (byte < 0x80) {
                ++m_at;
                continue;
            }
            size_t length = utf8_sequence_length(m_text, m_at);
            if (length == 0)
                return std::nullopt;
            m_at += length;
        }
    }

    // An integer without fraction or exponent that fits its nlohmann type; anything else declines.
    std::optional<Json> read_integer() {
        size_t start = m_at;
        bool negative = take('-');
        if (at_end() || peek() < '0' || peek() > '9')
            return std::nullopt;
        if (peek() == '0') {
            ++m_at;
        } else {
            while (!at_end() && peek() >= '0' && peek() <= '9')
                ++m_at;
        }
        if (!at_end() && (peek() == '.' || peek() == 'e' || peek() == 'E' || (peek() >= '0' && peek() <= '9')))
            return std::nullopt;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_at;
        if (negative) {
            int64_t value = 0;
            auto [end, error] = std::from_chars(first, last, value);
            if (error != std::errc() || end != last)
                return std::nullopt;
            return Json(static_cast<Json::number_integer_t>(value));
        }
        uint64_t value = 0;
        auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last)
            return std::nullopt;
        return Json(static_cast<Json::number_unsigned_t>(value));
    }

    std::string_view m_text;
    size_t m_at = 0;
};

}  // namespace

Result<Json> parse_json(std::string_view text) {
    if (std::optional<Json> direct = DirectReader(text).document())
        return std::move(*direct);
    if (!json_nesting_within(text, kMaxJsonDepth))
        return fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace tavlo
