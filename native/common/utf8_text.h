#pragma once
// UTF-8 helpers for text that comes from outside (event streams, error bodies, page arguments).

#include <string>
#include <string_view>

namespace tavlo {

// The text with every malformed UTF-8 sequence replaced by U+FFFD (one per maximal bad subpart).
std::string decode_utf8_lossy(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (what decode_utf8_lossy would return unchanged). Runs of
// ASCII are checked eight bytes at a time.
bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are malformed.
size_t utf8_sequence_length(std::string_view bytes, size_t i);

// The text without Unicode white space (the White_Space property) at either end. Malformed bytes
// are never white space, so they stay.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace tavlo
