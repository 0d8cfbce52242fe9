#include <gtest/gtest.h>

#include <string>

#include "common/json.h"

using tavlo::parse_json;

TEST(Json, ParseRefusesHostileNestingButKeepsBracketsInsideStrings) {
    std::string deep(100000, '[');
    auto refused = parse_json(deep);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "JSON nested deeper than 512 levels");

    std::string at_limit = std::string(512, '[') + std::string(512, ']');
    EXPECT_TRUE(parse_json(at_limit).ok());

    // Brackets and escaped quotes inside strings do not count as nesting.
    auto text = parse_json(R"({"a":"[[[[\"{{{{","b":[1]})");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ((*text)["a"], "[[[[\"{{{{");
}

TEST(Json, CompactTextReplacesInvalidUtf8InsteadOfThrowing) {
    tavlo::Json value = std::string("ok\xff");
    EXPECT_EQ(tavlo::to_compact_json(value), "\"ok\xEF\xBF\xBD\"");
}

// The direct path for common shapes must build exactly what nlohmann's parser builds, down to the
// number types (unsigned for non-negative integers, signed for negative ones), or leave the text to it.
std::string shape(const tavlo::Json& value) {
    std::string out = value.type_name();
    if (value.is_number_unsigned())
        out += "/unsigned";
    else if (value.is_number_integer())
        out += "/signed";
    if (value.is_structured()) {
        out += "(";
        for (const auto& [key, item] : value.items())
            out += key + ":" + shape(item) + ",";
        out += ")";
    }
    return out;
}

TEST(Json, DirectPathBuildsWhatTheFullParserBuilds) {
    const char* texts[] = {
        R"({"text":"grew "})", R"( { "a" : [1, -2, 0, -0, true, false, null, "x"] } )",
        R"({"a":1,"a":2})", R"({"n":18446744073709551615,"m":-9223372036854775808})",
        R"({"big":18446744073709551616,"small":-9223372036854775809})", R"({"f":1.5,"e":1e3,"E":2E-2})",
        R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u00e9\ud83d\udcc8")", "\"caf\xC3\xA9 \xF0\x9F\x93\x88\"",
        "\xEF\xBB\xBF{\"after\":\"a byte-order mark\"}", "[]", "{}", "[[[]]]", "\"\"", "0", "-1", "7",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto parsed = parse_json(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        auto reference = tavlo::Json::parse(text);
        EXPECT_EQ(parsed->dump(), reference.dump());
        EXPECT_EQ(shape(*parsed), shape(reference));
    }
}

TEST(Json, TextsOutsideJsonFailWithTheFullParsersWords) {
    const char* texts[] = {
        "", " ", "{", "[1,]", "{\"a\":}", "01", "-", "1.", "tru", "nul", "\"\x01\"", "\"\xFF\"", "{\"a\":1} x",
        "\"unterminated", "\"\\x\"", "[1 2]", "\"\xED\xA0\x80\"",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto parsed = parse_json(text);
        ASSERT_FALSE(parsed.ok());
        try {
            (void)tavlo::Json::parse(text);
            FAIL() << "nlohmann accepted it";
        } catch (const tavlo::Json::exception& e) {
            EXPECT_EQ(parsed.error(), e.what());
        }
    }
}
