/*
 * Orders semantic versions and parses the version text of a release manifest. compare_versions
 * looks at major, minor and patch in turn and reaches the pre-release texts only when all three
 * are equal. Those are split at dots and compared part by part, with digit strings handled as text
 * so that their length is unlimited.
 */
#include "update/version_order.h"

#include <algorithm>
#include <vector>

namespace tavlo {

namespace {

// Empty parts are kept: "rc..1" gives "rc", "" and "1". The result has at least one part, and the
// views point into the given text.
std::vector<std::string_view> identifiers(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

bool is_number(std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int compare_numbers(std::string_view a, std::string_view b) {
    // Without leading zeros a longer digit string is the larger number, and no size limit applies.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    // For "0" the search finds nothing and returns npos; min caps that at the length, leaving an
    // empty string that equals any other zero.
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compare_pre_release(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);  // a release follows its pre-releases
    auto left = identifiers(a);
    auto right = identifiers(b);
    // "beta.2" against "beta.11" ties on "beta", then 2 < 11 gives -1, where a plain text
    // comparison would say the opposite. "beta" against "beta.1" ties throughout and is decided by
    // the part count below.
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
        bool left_number = is_number(left[i]);
        bool right_number = is_number(right[i]);
        int order = 0;
        if (left_number && right_number)
            order = compare_numbers(left[i], right[i]);
        else if (left_number != right_number)
            order = left_number ? -1 : 1;
        else
            order = left[i].compare(right[i]) < 0 ? -1 : (left[i] == right[i] ? 0 : 1);
        if (order != 0)
            return order;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

int three_way(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    if (int order = three_way(a.major, b.major))
        return order;
    if (int order = three_way(a.minor, b.minor))
        return order;
    if (int order = three_way(a.patch, b.patch))
        return order;
    return compare_pre_release(a.pre_release, b.pre_release);
}

Result<SemanticVersion> parse_release_version(std::string_view text) {
    // Removes a single lower-case "v"; whatever remains must satisfy the general parser.
    if (text.starts_with('v'))
        text.remove_prefix(1);
    return parse_semantic_version(text);
}

}  // namespace tavlo
