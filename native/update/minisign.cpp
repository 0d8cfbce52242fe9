/*
 * Parses minisign key and signature texts into fixed-size arrays and checks a message against
 * them. Both parsers split the text into lines, decode the base64 and check the exact decoded
 * length before copying fields from fixed offsets. verify_minisign parses the signature file,
 * compares key identifiers, verifies the signature over the message and last the global signature.
 * The first failing step returns its own error text, so a success means that all of them passed.
 */
#include "update/minisign.h"

#include <cstring>
#include <vector>

#include "common/crypto.h"

namespace tavlo {

namespace {

// Lines without their "\n" (and a "\r" before it); a final line feed does not open an empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the caller's text, which must outlive them. "a\r\nb\n" gives "a" and
    // "b", while "a\n\nb" keeps its empty middle line, so blank lines count towards the line
    // totals the parsers check.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Copies N bytes without looking at bytes.size(), so a caller must check the decoded length first:
// 42 = 2 + 8 + 32 for a key, 74 = 2 + 8 + 64 for a signature line.
template <size_t N>
void copy_bytes(std::array<unsigned char, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

std::string minisign_key_id_text(const MinisignKeyId& id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Walks from the last byte to the first, high half before low half: the bytes 01 02 03 04 05
    // 06 07 08 print as 0807060504030201. The test reads i before decrementing it, so the unsigned
    // index stops correctly after 0.
    for (size_t i = id.size(); i-- > 0;) {
        text += kDigits[id[i] >> 4];
        text += kDigits[id[i] & 0xf];
    }
    return text;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
    auto lines = lines_of(text);
    // The comment is dropped only when exactly one more line follows. Two lines without the
    // comment prefix stay two and fail the next check, as does an empty text with no lines.
    if (lines.size() == 2 && lines[0].starts_with(kUntrusted))
        lines.erase(lines.begin());
    if (lines.size() != 1)
        return fail("the minisign public key is malformed: expected a comment line and a key line");
    auto decoded = base64_decode(lines[0]);
    if (!decoded)
        return fail("the minisign public key is malformed: " + decoded.error());
    const std::string& bytes = *decoded;
    if (bytes.size() != 42)
        return fail("the minisign public key is malformed: " + std::to_string(bytes.size()) +
                    " bytes, expected 42");
    if (bytes.compare(0, 2, "Ed") != 0)
        return fail("the minisign public key is not an Ed25519 key");
    MinisignPublicKey key;
    copy_bytes(key.key_id, std::string_view(bytes).substr(2, 8));
    copy_bytes(key.key, std::string_view(bytes).substr(10, 32));
    return key;
}

Result<MinisignPublicKey> minisign_public_key_from_setting(std::string_view base64_of_file) {
    auto file = base64_decode(base64_of_file);
    if (!file)
        return fail("the updater's public key is not base64: " + file.error());
    return parse_minisign_public_key(*file);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    auto lines = lines_of(text);
    if (lines.size() != 4)
        return fail("the signature is malformed: expected 4 lines, found " + std::to_string(lines.size()));
    if (!lines[0].starts_with(kUntrusted))
        return fail("the signature is malformed: the first line is not an untrusted comment");
    if (!lines[2].starts_with(kTrusted))
        return fail("the signature is malformed: the third line is not a trusted comment");

    auto signature_line = base64_decode(lines[1]);
    if (!signature_line)
        return fail("the signature is malformed: " + signature_line.error());
    if (signature_line->size() != 74)
        return fail("the signature is malformed: " + std::to_string(signature_line->size()) +
                    " bytes in the signature line, expected 74");
    // A view into signature_line, which must stay alive and unchanged until the fields are copied
    // out below.
    std::string_view bytes = *signature_line;
    MinisignSignature signature;
    // The two tags differ only in the case of the second letter, and the choice decides whether
    // verify_minisign hashes the message first.
    if (bytes.substr(0, 2) == "ED")
        signature.prehashed = true;
    else if (bytes.substr(0, 2) == "Ed")
        signature.prehashed = false;
    else
        return fail("the signature is malformed: unknown signature algorithm");
    copy_bytes(signature.key_id, bytes.substr(2, 8));
    copy_bytes(signature.signature, bytes.substr(10, 64));

    // Stored without its prefix because the global signature is checked over the comment's text
    // alone. Any change to this text, even trimming a space, would make that check fail.
    signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    auto global = base64_decode(lines[3]);
    if (!global)
        return fail("the signature is malformed: " + global.error());
    if (global->size() != 64)
        return fail("the signature is malformed: " + std::to_string(global->size()) +
                    " bytes in the global signature, expected 64");
    copy_bytes(signature.global_signature, *global);
    return signature;
}

Result<void> verify_minisign(const MinisignPublicKey& key, std::string_view message, std::string_view signature_file) {
    MinisignSignature signature = TRY(parse_minisign_signature(signature_file));
    // Neither signature covers the identifier, so it proves nothing by itself. Comparing it first
    // gives a wrong key a clear message instead of a plain mismatch.
    if (signature.key_id != key.key_id)
        return fail("the signature was made with another key (key " + minisign_key_id_text(signature.key_id) +
                    ", expected " + minisign_key_id_text(key.key_id) + ")");

    auto bytes = [](const auto& array) {
        return std::string_view(reinterpret_cast<const char*>(array.data()), array.size());
    };
    // Named so that the string_view passed to ed25519_verify has storage that outlives the call.
    // In the legacy form it stays empty and the message itself is verified.
    const std::string digest = signature.prehashed ? blake2b_512(message) : std::string();
    if (!ed25519_verify(bytes(signature.signature), signature.prehashed ? std::string_view(digest) : message,
                        bytes(key.key)))
        return fail("the signature does not match the package");

    // The signed text is the 64 raw signature bytes followed directly by the comment, so a 20-byte
    // comment makes 84 bytes. Including the signature ties the comment to it: a comment and global
    // signature taken from another signature file do not verify here.
    const std::string global_message = std::string(bytes(signature.signature)) + signature.trusted_comment;
    if (!ed25519_verify(bytes(signature.global_signature), global_message, bytes(key.key)))
        return fail("the signature's trusted comment was altered");
    return {};
}

}  // namespace tavlo
