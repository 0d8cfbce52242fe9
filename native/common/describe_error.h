#pragma once
// One text for a failure and its causes, each cause after ": ". HTTP failures arrive with their
// causes already joined by the transport; what this adds is that no URL in the text keeps its
// userinfo, query or fragment, where tokens and pre-signed signatures live.

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/http.h"

namespace tavlo {

std::string describe_error(const HttpFailure& failure);
// The failure's own text without its chain of causes (for the texts that leave the causes out).
std::string error_own_text(const HttpFailure& failure);

// An error text and its causes, outermost first; empty causes are skipped.
std::string describe_error(std::string_view error, std::initializer_list<std::string_view> causes = {});

}  // namespace tavlo
