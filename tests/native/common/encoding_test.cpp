#include <gtest/gtest.h>

#include "common/crypto.h"
#include "common/form_encoding.h"

namespace tavlo {
namespace {

TEST(FormEncoding, EncodesLikeBrowsers) {
    EXPECT_EQ(form_encode_component("azAZ09*-._"), "azAZ09*-._");
    EXPECT_EQ(form_encode_component("a b~!'()/?=&+%"), "a+b%7E%21%27%28%29%2F%3F%3D%26%2B%25");
    EXPECT_EQ(form_encode_component("\xC3\xA9\n"), "%C3%A9%0A");
    EXPECT_EQ(form_encode({{"grant_type", "authorization_code"}, {"redirect_uri", "tavlo://auth/callback"}}),
              "grant_type=authorization_code&redirect_uri=tavlo%3A%2F%2Fauth%2Fcallback");
    EXPECT_EQ(form_encode({}), "");
}

TEST(FormEncoding, DecodesAndRoundTrips) {
    EXPECT_EQ(form_decode("a=1&&b=x+y%20z&c&=v&d=%zz%4"),
              (QueryPairs{{"a", "1"}, {"b", "x y z"}, {"c", ""}, {"", "v"}, {"d", "%zz%4"}}));
    QueryPairs pairs{{"k y", "v&=+/\xE2\x82\xAC"}, {"k y", ""}};
    EXPECT_EQ(form_decode(form_encode(pairs)), pairs);
    EXPECT_EQ(percent_decode("a+b%2B"), "a+b+");
}

TEST(Crypto, Base64Alphabets) {
    const std::string bytes("\xfb\xff\x00\x01", 4);
    EXPECT_EQ(base64_encode(bytes), "+/8AAQ==");
    EXPECT_EQ(base64url_encode(bytes), "-_8AAQ");
    EXPECT_EQ(base64_decode("+/8AAQ==").value(), bytes);
    EXPECT_EQ(base64url_decode("-_8AAQ").value(), bytes);
    EXPECT_EQ(base64_encode(""), "");
    // Strict: wrong alphabet, missing or stray padding, whitespace and non-zero spare bits fail.
    for (const char* bad : {"-_8AAQ==", "+/8AAQ", "+/8AAQ=", "+/8A AQ==", "+/8AAR=="})
        EXPECT_FALSE(base64_decode(bad).ok()) << bad;
    for (const char* bad : {"+/8AAQ", "-_8AAQ==", "-_8A\nAQ", "-_8AAR", "a"})
        EXPECT_FALSE(base64url_decode(bad).ok()) << bad;
}

TEST(Crypto, Sha256AndRandom) {
    // RFC 7636 appendix B: the S256 challenge of the example verifier.
    EXPECT_EQ(base64url_encode(sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(hex_encode(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(random_bytes(32).size(), 32u);
    EXPECT_NE(random_bytes(32), random_bytes(32));
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "ab"));
}

}  // namespace
}  // namespace tavlo
