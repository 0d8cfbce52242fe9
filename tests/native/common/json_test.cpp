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
