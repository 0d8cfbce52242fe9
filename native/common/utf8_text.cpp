/*
 * Decodes UTF-8 one sequence at a time, with a single checker deciding for validation, lossy
 * decoding and trimming what counts as well-formed. The checker reports a length for good bytes
 * and, for bad ones, how many to give up as a unit. Callers advance by whichever applies, so they
 * stay on sequence boundaries. Code points are computed only for trimming, and only after the
 * checker has accepted the bytes. Nothing is shared between calls.
 */
#include "common/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace tavlo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 when the bytes there are malformed.
// `bad_length` gets the length of the maximal subpart to replace with one U+FFFD.
size_t valid_sequence_length(std::string_view s, size_t i, size_t& bad_length) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = byte(i);
    bad_length = 1;
    if (b0 < 0x80)
        return 1;
    size_t need;
    // These bounds apply to the second byte only. The lead-byte cases narrow them to refuse
    // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // bad_length grows only after a byte fits. For E2 82 41 it reaches 2 before 41 fails, so the
    // caller replaces two bytes and reads 41 afresh as "A".
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size())
            return 0;
        uint8_t b = byte(i + k);
        uint8_t min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (b < min || b > max)
            return 0;
        bad_length = k + 1;
    }
    return need + 1;
}

// The code point of a well-formed sequence of `length` bytes at `i`.
uint32_t code_point_at(std::string_view s, size_t i, size_t length) {
    auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i + k])); };
    switch (length) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool is_unicode_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (i + 8 <= bytes.size()) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // A set top bit marks a non-ASCII byte. With none among the eight, the skip ends on a
            // character boundary; otherwise one sequence is checked and the fast test is tried
            // again.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        size_t bad = 1;
        size_t length = valid_sequence_length(bytes, i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The index must lie inside the text, because the lead byte is read before any bounds check.
size_t utf8_sequence_length(std::string_view bytes, size_t i) {
    size_t bad = 1;
    return valid_sequence_length(bytes, i, bad);
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t bad = 1;
        size_t length = valid_sequence_length(bytes, i, bad);
        if (length == 0) {
            out += kReplacement;
            // The checker sets bad to at least 1, so malformed input still moves the loop forward.
            i += bad;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string_view trim_unicode_space(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t bad = 1;
        size_t length = valid_sequence_length(text, begin, bad);
        if (length == 0 || !is_unicode_space(code_point_at(text, begin, length)))
            break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character (at most 4 bytes back).
        size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        size_t bad = 1;
        size_t length = valid_sequence_length(text, start, bad);
        // The sequence must end exactly at `end`. In "a", space, 80, the scan steps back from 80
        // to the space, whose length 1 differs from the span of 2, so trimming stops and both
        // bytes stay.
        if (length != end - start || !is_unicode_space(code_point_at(text, start, length)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace tavlo
