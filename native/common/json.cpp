/*
 * Turns text into a Json value in two stages: a quick reader tries the text first, and only when
 * it gives up does nlohmann's parser run, after a bracket scan has checked the nesting. The quick
 * reader is a set of mutually recursive steps over one shared cursor that only moves forward, and
 * each step answers with a value or with an empty result that travels straight up to document().
 * That empty result means undecided, not invalid, so error texts come only from parse_json.
 * is_json walks the same path without keeping a value.
 */
#include "common/json.h"

#include <charconv>
#include <optional>
#include <type_traits>

#include "common/utf8_text.h"

namespace tavlo {

namespace {

// A recursive-descent reader of the subset of JSON that service streams are made of. It never reports
// an error: where the text leaves the subset, or is not JSON, it declines and the full parser decides,
// so its answers can only ever equal nlohmann's. It mirrors nlohmann's choices: a non-negative integer
// is unsigned, a negative one signed, and a repeated key keeps its last value. Built with Build::No it
// walks the same grammar without making the value, to tell whether the text is JSON at all.
enum class Build { Yes, No };

// Both builds share one body, so they cannot drift apart in what they accept. Code under `if
// constexpr (kMake)` is dropped from the No build, where Value is a bool and could not be
// dereferenced.
template <Build kBuild>
class DirectReader {
    static constexpr bool kMake = kBuild == Build::Yes;
    // What a step gives: the value it read, or only whether it read one.
    using Value = std::conditional_t<kMake, std::optional<Json>, bool>;
    using Text = std::conditional_t<kMake, std::optional<std::string>, bool>;

public:
    // Keeps only a view, so the text must outlive the reader. The cursor is not reset, so a reader
    // serves one document() call.
    explicit DirectReader(std::string_view text) : m_text(text) {}

    Value document() {
        skip_space();
        Value value = read_value(0);
        skip_space();
        // A value followed by more text declines: `1 2` stops the cursor at the 2. In the Yes
        // build `!value` tests the optional and not the JSON inside, so a parsed null or false
        // still counts as read.
        if (!value || m_at != m_text.size())
            return Value{};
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

    template <typename T>
    static Value made(T&& value) {
        if constexpr (kMake)
            return Json(std::forward<T>(value));
        else
            return true;
    }

    Value literal(std::string_view word, Json value) { return take_word(word) ? made(std::move(value)) : Value{}; }

    Value read_value(int depth) {
        if (at_end())
            return Value{};
        switch (peek()) {
        // The outermost value has depth 0, so kMaxJsonDepth brackets may be open at once and one
        // more declines. parse_json then runs json_nesting_within with the same limit, which turns
        // that into an error. The bound also caps this reader's own recursion.
        case '{': return depth < kMaxJsonDepth ? read_object(depth + 1) : Value{};
        case '[': return depth < kMaxJsonDepth ? read_array(depth + 1) : Value{};
        case '"': {
            Text text = read_string();
            if (!text)
                return Value{};
            if constexpr (kMake)
                return Json(std::move(*text));
            else
                return true;
        }
        case 't': return literal("true", true);
        case 'f': return literal("false", false);
        case 'n': return literal("null", nullptr);
        default: return read_integer();
        }
    }

    Value read_object(int depth) {
        ++m_at;  // {
        Json object = kMake ? Json::object() : Json();
        skip_space();
        if (take('}'))
            return made(std::move(object));
        for (;;) {
            skip_space();
            Text key = read_string();
            if (!key)
                return Value{};
            skip_space();
            if (!take(':'))
                return Value{};
            skip_space();
            Value value = read_value(depth);
            if (!value)
                return Value{};
            // insert_or_assign overwrites an earlier entry, so `{"a":1,"a":2}` yields 2; emplace
            // would keep the 1.
            if constexpr (kMake)
                object.get_ref<Json::object_t&>().insert_or_assign(std::move(*key), std::move(*value));
            skip_space();
            if (take('}'))
                return made(std::move(object));
            if (!take(','))
                return Value{};
        }
    }

    Value read_array(int depth) {
        ++m_at;  // [
        Json array = kMake ? Json::array() : Json();
        skip_space();
        if (take(']'))
            return made(std::move(array));
        for (;;) {
            skip_space();
            Value value = read_value(depth);
            if (!value)
                return Value{};
            if constexpr (kMake)
                array.get_ref<Json::array_t&>().push_back(std::move(*value));
            skip_space();
            if (take(']'))
                return made(std::move(array));
            if (!take(','))
                return Value{};
        }
    }

    // A string of well-formed UTF-8 with the short escapes; \u escapes are left to the full parser.
    Text read_string() {
        if (!take('"'))
            return Text{};
        std::string out;
        // Plain bytes are not copied one at a time: `run` marks where the pending stretch starts,
        // and keep_run appends it at an escape or at the closing quote. For `ab\ncd` that is `ab`,
        // the newline, then `cd`.
        size_t run = m_at;
        auto keep_run = [&] {
            if constexpr (kMake)
                out.append(m_text.substr(run, m_at - run));
        };
        for (;;) {
            if (at_end())
                return Text{};
            auto byte = static_cast<unsigned char>(peek());
            if (byte == '"') {
                keep_run();
                ++m_at;
                if constexpr (kMake)
                    return out;
                else
                    return true;
            }
            if (byte < 0x20)
                return Text{};
            if (byte == '\\') {
                keep_run();
                if (m_at + 1 >= m_text.size())
                    return Text{};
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
                default: return Text{};
                }
                m_at += 2;
                run = m_at;
                continue;
            }
            if (byte < 0x80) {
                ++m_at;
                continue;
            }
            // A length of 0 means no valid sequence starts here; declining leaves the treatment of
            // bad bytes to nlohmann.
            size_t length = utf8_sequence_length(m_text, m_at);
            if (length == 0)
                return Text{};
            m_at += length;
        }
    }

    // An integer without fraction or exponent that fits its nlohmann type; anything else declines.
    Value read_integer() {
        size_t start = m_at;
        bool negative = take('-');
        if (at_end() || peek() < '0' || peek() > '9')
            return Value{};
        if (peek() == '0') {
            ++m_at;
        } else {
            while (!at_end() && peek() >= '0' && peek() <= '9')
                ++m_at;
        }
        // A leading 0 ends the digits at once, so `01` is caught here by the digit that follows,
        // and `1.5` or `1e3` by the mark after the 1.
        if (!at_end() && (peek() == '.' || peek() == 'e' || peek() == 'E' || (peek() >= '0' && peek() <= '9')))
            return Value{};
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_at;
        if (negative) {
            int64_t value = 0;
            // from_chars takes the minus sign itself and reports a range error rather than
            // wrapping. -9223372036854775809 therefore declines, and nlohmann's parser picks its
            // type.
            auto [end, error] = std::from_chars(first, last, value);
            if (error != std::errc() || end != last)
                return Value{};
            return made(static_cast<Json::number_integer_t>(value));
        }
        uint64_t value = 0;
        auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last)
            return Value{};
        return made(static_cast<Json::number_unsigned_t>(value));
    }

    std::string_view m_text;
    size_t m_at = 0;
};

}  // namespace

Result<Json> parse_json(std::string_view text) {
    if (std::optional<Json> direct = DirectReader<Build::Yes>(text).document())
        return std::move(*direct);
    // Only text the direct reader declined gets here. The scan must come before Json::parse, which
    // would otherwise build the deep value first.
    if (!json_nesting_within(text, kMaxJsonDepth))
        return fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
}

bool is_json(std::string_view text) {
    // A decline by the No build settles nothing, so parse_json has the last word; for invalid text
    // this means both ways are tried.
    return DirectReader<Build::No>(text).document() || parse_json(text).ok();
}

}  // namespace tavlo
