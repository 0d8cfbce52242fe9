#include <gtest/gtest.h>

#include <algorithm>

#include "support/minisign_tool.h"
#include "update/minisign.h"

namespace tavlo {
namespace {

using testing::MinisignTool;

// Line `index` of a signature file replaced by `text`.
std::string with_line(const std::string& file, size_t index, const std::string& text) {
    // Each line is written back with a newline, so the result ends in one even if the input did
    // not. An index past the last line throws from at() instead of quietly returning an unchanged
    // file, which would make a tampering case meaningless.
    std::vector<std::string> lines;
    std::stringstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    lines.at(index) = text;
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Holds two key pairs, of which just "release" becomes the trusted key. "other" exists to make
// signatures that are well formed but come from the wrong signer.
class MinisignVerification : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so without the tool the tests
        // fail with this hint and not with confusing errors later.
        ASSERT_TRUE(MinisignTool::available()) << "Debian's minisign is needed (scripts/setup.sh installs it)";
        tool.make_key("release");
        tool.make_key("other");
        auto parsed = minisign_public_key_from_setting(tool.public_key_setting("release"));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        key = *parsed;
    }

    MinisignTool tool;
    MinisignPublicKey key;
    // The explicit length carries the text past its embedded zero byte. With the filler the
    // package is 5020 bytes long.
    const std::string package = std::string("\x1f\x8b package bytes \x00\xff", 20) + std::string(5000, 'x');
};

TEST_F(MinisignVerification, Table) {
    const std::string prehashed = tool.sign("release", "p1", package);
    // The last argument asks the tool for its legacy form, which signs the message itself and not
    // a hash of it. Both forms must verify.
    const std::string legacy = tool.sign("release", "p2", package, "legacy comment", true);
    const std::string by_other_key = tool.sign("other", "p3", package);
    std::string flipped = package;
    // Flipping the lowest bit turns the 'x' at index 100 into 'y'. The length stays the same, so
    // only the content can give the change away.
    flipped[100] = static_cast<char>(flipped[100] ^ 0x01);
    const size_t second_line = prehashed.find('\n') + 1;
    // Takes the text between the first and the second newline, without either of them. Overwriting
    // one character with '!', which is outside the base64 alphabet, keeps the line's length and so
    // isolates the alphabet check.
    std::string bad_base64_line = prehashed.substr(second_line, prehashed.find('\n', second_line) - second_line);
    bad_base64_line[10] = '!';

    struct Case {
        const char* name;
        std::string message;
        std::string signature;
        const char* error;  // nullptr: verifies
    };
    // Each row spoils one thing and leaves the rest valid, so the error shows which check caught
    // it. Cutting after the second newline leaves exactly two lines, while dropping the last 20
    // characters keeps the fourth line but makes it too short.
    const Case cases[] = {
        {"valid prehashed", package, prehashed, nullptr},
        {"valid legacy", package, legacy, nullptr},
        {"one flipped package byte", flipped, prehashed, "the signature does not match the package"},
        {"one flipped package byte, legacy", flipped, legacy, "the signature does not match the package"},
        {"edited trusted comment", package, with_line(prehashed, 2, "trusted comment: timestamp:1\tfile:evil"),
         "the signature's trusted comment was altered"},
        {"another key", package, by_other_key, "the signature was made with another key"},
        {"bad base64", package, with_line(prehashed, 1, bad_base64_line), "the signature is malformed: invalid base64"},
        {"truncated to two lines", package, prehashed.substr(0, prehashed.find('\n', prehashed.find('\n') + 1) + 1),
         "the signature is malformed: expected 4 lines, found 2"},
        {"global signature cut short", package, prehashed.substr(0, prehashed.size() - 20),
         "the signature is malformed"},
        {"empty", package, "", "the signature is malformed: expected 4 lines, found 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = verify_minisign(key, c.message, c.signature);
        if (!c.error) {
            EXPECT_TRUE(outcome.ok()) << outcome.error();
        } else {
            ASSERT_FALSE(outcome.ok());
            // rfind with position 0 can match just at the start, which makes this a prefix test:
            // errors may add detail after the expected text.
            EXPECT_EQ(outcome.error().rfind(c.error, 0), 0u) << outcome.error();
        }
    }
}

TEST_F(MinisignVerification, ReadsTheToolsFormats) {
    const std::string signature = tool.sign("release", "p", package, "made for the test");
    auto parsed = parse_minisign_signature(signature);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(parsed->prehashed);
    EXPECT_EQ(parsed->trusted_comment, "made for the test");
    EXPECT_EQ(parsed->key_id, key.key_id);

    // The key file's comment names the identifier as minisign prints it: as a number, so without the
    // leading zeros our 16-digit text keeps (a random key has them one time in sixteen).
    std::string id_text = minisign_key_id_text(key.key_id);
    id_text.erase(0, std::min(id_text.find_first_not_of('0'), id_text.size() - 1));
    EXPECT_NE(tool.public_key_file("release").find(" " + id_text + "\n"), std::string::npos);
    // The key line alone, and CRLF line ends, read the same.
    std::string file = tool.public_key_file("release");
    auto key_line = parse_minisign_public_key(file.substr(file.find('\n') + 1));
    ASSERT_TRUE(key_line.ok());
    EXPECT_EQ(key_line->key, key.key);
    EXPECT_TRUE(verify_minisign(key, package, with_line(signature, 0, "untrusted comment: x\r")).ok());
}

TEST(MinisignKeys, RefusesWhatIsNotAKey) {
    EXPECT_FALSE(minisign_public_key_from_setting("not base64!").ok());
    // "AAAA" is valid base64 but decodes to 3 bytes, far short of the 42 a key takes: 2 for the
    // algorithm, 8 for the identifier and 32 for the key.
    EXPECT_FALSE(parse_minisign_public_key("untrusted comment: x\nAAAA\n").ok());
    EXPECT_FALSE(parse_minisign_public_key("").ok());
    // 42 bytes but the algorithm is not Ed25519.
    EXPECT_FALSE(parse_minisign_public_key(base64_encode(std::string("XX") + std::string(40, 'k'))).ok());
}

}  // namespace
}  // namespace tavlo
