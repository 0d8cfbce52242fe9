#pragma once
// Text placed into HTML that this program writes.

#include <string>
#include <string_view>

namespace tavlo {

// The text with "&", "<", ">" and '"' replaced by their character references: safe between tags and
// inside a double-quoted attribute value.
std::string html_escape(std::string_view text);

}  // namespace tavlo
