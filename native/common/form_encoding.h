#pragma once
// application/x-www-form-urlencoded as browsers write and read it: bytes outside the unreserved set
// ( * - . _ 0-9 A-Z a-z ) become %XX with upper-case hex, and space becomes "+". Used for query
// strings and token-endpoint bodies, where the service compares bytes.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavlo {

// Ordered name/value pairs, as they appear in a query string or a form body.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// One name or value, encoded.
std::string form_encode_component(std::string_view text);

// "name=value&name=value" in the given order; an empty list gives "".
std::string form_encode(const QueryPairs& pairs);

// Reads a query string or form body (without a leading "?"): splits on "&", skips empty pieces,
// splits each at the first "=", turns "+" into space and decodes %XX (a malformed escape is kept
// as written). Repeated names are kept, in order.
QueryPairs form_decode(std::string_view text);

// Decodes %XX escapes only ("+" stays "+"); malformed escapes are kept as written.
std::string percent_decode(std::string_view text);

}  // namespace tavlo
