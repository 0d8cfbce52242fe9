/*
 * Checks that release versions are ordered by semantic versioning's precedence rules and that
 * malformed ones are refused by the parser before they can be compared.
 */
#include <gtest/gtest.h>

#include "update/version_order.h"

namespace tavlo {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the table depends on its sign and not on its size.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(VersionOrder, Table) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // The rows ending in 615 and 614 sit at the top of the unsigned 64-bit range. The numeric
    // pre-release parts after them have 23 digits, too many for that type, and must still compare
    // by value.
    const Case cases[] = {
        {"0.1.13", "0.1.13", 0},
        {"0.1.14", "0.1.13", 1},
        {"0.1.12", "0.1.13", -1},
        {"0.2.0", "0.1.99", 1},
        {"1.0.0", "0.99.99", 1},
        {"0.1.10", "0.1.9", 1},  // numbers, not text
        {"1.0.0-alpha", "1.0.0", -1},
        {"1.0.0-rc.1", "1.0.0", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numbers before words
        {"1.0.0-alpha.beta", "1.0.0-beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-beta.11", "1.0.0-rc.1", -1},
        {"1.0.0-rc.1", "1.0.0-RC.1", 1},  // ASCII order
        {"0.1.14-rc.1", "0.1.13", 1},     // a pre-release of a later version is newer
        {"1.0.0+build.1", "1.0.0+build.2", 0},
        {"1.0.0-1+x", "1.0.0-1", 0},
        {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
        {"1.0.0-99999999999999999999999", "1.0.0-99999999999999999999998", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        auto a = parse_release_version(c.a);
        auto b = parse_release_version(c.b);
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_EQ(sign(compare_versions(*a, *b)), c.order);
        // Swapping the operands must mirror the result, which catches a comparison that handles
        // just one side.
        EXPECT_EQ(sign(compare_versions(*b, *a)), -c.order);
    }
}

// The last text is 2^64, one more than the largest number accepted in the table above, so it must
// be refused and not wrap round to 0. A single lower-case "v" in front is tolerated, but "vv" and
// "V" are not.
TEST(VersionOrder, MalformedVersions) {
    for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "1.0.0-", "1.0.0+", "1.0.0-a..b",
                             "1.a.0", " 1.0.0", "1.0.0 ", "vv1.0.0", "V1.0.0", "1.0.0-é", "-1.0.0",
                             "18446744073709551616.0.0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_release_version(text).ok());
    }
    auto tolerated = parse_release_version("v0.2.0");
    ASSERT_TRUE(tolerated.ok());
    EXPECT_EQ(tolerated->minor, 2u);
}

}  // namespace
}  // namespace tavlo
