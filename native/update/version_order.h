#pragma once
// Semantic-version precedence (build metadata ignored), and the release manifest's version text.

#include <string_view>

#include "common/result.h"
#include "manifest/config.h"

namespace tavlo {

// Negative, zero or positive as `a` orders before, with or after `b`: major, minor and patch as
// numbers; a pre-release orders before its release; pre-release identifiers compare one by one,
// numbers numerically and below words, words by ASCII, a shorter list first when all else is equal.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

// A release manifest's version: a semantic version, with one leading "v" tolerated ("v0.2.0").
Result<SemanticVersion> parse_release_version(std::string_view text);

}  // namespace tavlo
