/*
 * Encodes and decodes names and values byte by byte, so a two-byte UTF-8 letter becomes two
 * escapes. form_encode and form_decode use "&" and "=" as separators, which is why those signs are
 * escaped inside a name or value. Both public decoders share one loop and differ only in how "+"
 * is read.
 */
#include "common/form_encoding.h"

namespace tavlo {

namespace {

bool is_form_unreserved(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Makes one pass, so output isn't decoded again: "%2541" gives "%41". An escape needs two hex
// digits; "%4" at the end or "%zz" is copied as it stands.
std::string decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plus_is_space) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string form_encode_component(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (is_form_unreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string form_encode(const QueryPairs& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        // Even an empty name and value write "=", so a non-empty out means a pair came before.
        if (!out.empty())
            out += '&';
        out += form_encode_component(name);
        out += '=';
        out += form_encode_component(value);
    }
    return out;
}

QueryPairs form_decode(std::string_view text) {
    QueryPairs pairs;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (piece.empty())
            continue;
        size_t eq = piece.find('=');
        std::string_view name = piece.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
        // Decoding comes after splitting, so an escaped "&" or "=" stays inside its value.
        // "a=1&&b=x=y&c" gives a with "1", b with "x=y" and c with an empty value.
        pairs.emplace_back(decode(name, true), decode(value, true));
    }
    return pairs;
}

std::string percent_decode(std::string_view text) { return decode(text, false); }

}  // namespace tavlo
