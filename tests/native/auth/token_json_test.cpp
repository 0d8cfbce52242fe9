/*
 * Pins the two JSON readers and the writer for tokens: the stored record with an absolute
 * expires_at, and the token endpoint's answer with a relative expires_in. tokens_from_response
 * joins the two forms by adding the lifetime to the current time. Both readers reject wrong types
 * instead of converting them, but the stored record needs an expiry and the answer does not.
 */
#include <gtest/gtest.h>

#include <limits>

#include "auth/token_json.h"

namespace tavlo {
namespace {

// The exact text is compared, so key order and escaping are fixed. An absent refresh token is
// written as null, not left out.
TEST(TokenJson, WritesKeysInTheStoredOrderWithNullForAbsentRefreshToken) {
    EXPECT_EQ(write_token_json({"a\"b", std::string("r"), 42}),
              R"({"access_token":"a\"b","refresh_token":"r","expires_at":42})");
    // The largest 64-bit value must come out in full digits; passing through a double would round
    // it.
    EXPECT_EQ(write_token_json({"a", std::nullopt, 18446744073709551615u}),
              R"({"access_token":"a","refresh_token":null,"expires_at":18446744073709551615})");
}

TEST(TokenJson, ReadsWhatItWrites) {
    StoredTokens tokens{"acc", std::string("ref"), 1'800'000'000};
    auto read = read_token_json(write_token_json(tokens));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->access_token, "acc");
    EXPECT_EQ(read->refresh_token, std::optional<std::string>("ref"));
    EXPECT_EQ(read->expires_at, 1'800'000'000u);
}

// One text and whether it can be read. With refresh_token left at its default, a readable row must
// yield no refresh token.
struct ReaderCase {
    const char* name;
    std::string text;
    bool readable;
    std::optional<std::string> refresh_token = std::nullopt;
};

// A missing and a null refresh token mean the same, but a repeated known key makes the record
// unreadable even when both values agree, as with expires_at 5 twice. The expiry must be written
// as a non-negative integer: 5.0 is refused although its value is whole, and 18446744073709551616
// is one more than 64 bits hold.
TEST(TokenJson, ReaderTable) {
    const ReaderCase cases[] = {
        {"refresh token missing", R"({"access_token":"a","expires_at":5})", true},
        {"refresh token null", R"({"access_token":"a","refresh_token":null,"expires_at":5})", true},
        {"other keys ignored, any order", R"({"x":[1,{"y":2}],"expires_at":5,"refresh_token":"r","access_token":"a"})",
         true, "r"},
        {"largest expiry", R"({"access_token":"a","expires_at":18446744073709551615})", true},
        {"duplicate access token", R"({"access_token":"a","access_token":"b","expires_at":5})", false},
        {"duplicate refresh token", R"({"access_token":"a","refresh_token":"r","refresh_token":"s","expires_at":5})",
         false},
        {"duplicate expiry", R"({"access_token":"a","expires_at":5,"expires_at":5})", false},
        {"refresh token is a number", R"({"access_token":"a","refresh_token":7,"expires_at":5})", false},
        {"access token is a number", R"({"access_token":1,"expires_at":5})", false},
        {"access token null", R"({"access_token":null,"expires_at":5})", false},
        {"access token missing", R"({"expires_at":5})", false},
        {"expiry missing", R"({"access_token":"a"})", false},
        {"expiry negative", R"({"access_token":"a","expires_at":-1})", false},
        {"expiry fractional", R"({"access_token":"a","expires_at":5.5})", false},
        {"expiry written as a float", R"({"access_token":"a","expires_at":5.0})", false},
        {"expiry beyond 64 bits", R"({"access_token":"a","expires_at":18446744073709551616})", false},
        {"expiry as a string", R"({"access_token":"a","expires_at":"5"})", false},
        {"not an object", R"(["access_token","a"])", false},
        {"not JSON", "access_token=a", false},
        {"empty", "", false},
        {"trailing garbage", R"({"access_token":"a","expires_at":5}x)", false},
        {"not UTF-8", "{\"access_token\":\"\xff\",\"expires_at\":5}", false},
    };
    for (const auto& c : cases) {
        auto read = read_token_json(c.text);
        EXPECT_EQ(read.ok(), c.readable) << c.name;
        // The result is looked at only if reading worked; a row that fails to parse has already
        // been reported by the check above.
        if (read.ok() && c.refresh_token)
            EXPECT_EQ(read->refresh_token, c.refresh_token) << c.name;
        if (read.ok() && !c.refresh_token)
            EXPECT_FALSE(read->refresh_token.has_value()) << c.name;
    }
}

// Only access_token is required. Unknown keys such as token_type are ignored, and null counts as
// absent for the two optional fields.
TEST(TokenJson, TokenResponseReader) {
    auto full = read_token_response(R"({"access_token":"a","refresh_token":"r","expires_in":60,"token_type":"Bearer"})");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->refresh_token, std::optional<std::string>("r"));
    EXPECT_EQ(full->expires_in, std::optional<uint64_t>(60));

    auto minimal = read_token_response(R"({"access_token":"a","refresh_token":null,"expires_in":null})");
    ASSERT_TRUE(minimal.ok());
    EXPECT_FALSE(minimal->refresh_token);
    EXPECT_FALSE(minimal->expires_in);

    for (const char* bad : {R"({"refresh_token":"r"})", R"({"access_token":"a","expires_in":-5})",
                            R"({"access_token":"a","expires_in":"60"})", R"({"access_token":"a","expires_in":1.5})",
                            R"({"access_token":"a","refresh_token":false})", "<html>", ""}) {
        auto read = read_token_response(bad);
        ASSERT_FALSE(read.ok()) << bad;
        // Every rejection gives the same text, so nothing from the answer, which may hold tokens,
        // gets into the message.
        EXPECT_EQ(read.error(), "error decoding response body");
    }
}

// Without expires_in the lifetime is 3600 seconds: 1000 + 3600 = 4600.
TEST(TokenJson, ExpiryFromResponseDefaultsToAnHourAndSaturates) {
    EXPECT_EQ(tokens_from_response({"a", std::nullopt, std::nullopt}, 1000).expires_at, 4600u);
    EXPECT_EQ(tokens_from_response({"a", std::nullopt, 30}, 1000).expires_at, 1030u);
    // A clock before the epoch counts as 0, so the result is 30 and not 25.
    EXPECT_EQ(tokens_from_response({"a", std::nullopt, 30}, -5).expires_at, 30u);
    // A plain unsigned sum would wrap round to 999 and make the token look long expired, so the
    // result stops at the maximum.
    EXPECT_EQ(tokens_from_response({"a", std::nullopt, std::numeric_limits<uint64_t>::max()}, 1000).expires_at,
              std::numeric_limits<uint64_t>::max());
}

}  // namespace
}  // namespace tavlo
