#pragma once
// minisign signatures checked with libsodium: the public-key file, the signature file (prehashed "ED"
// over the BLAKE2b-512 digest, legacy "Ed" over the bytes themselves) and the global signature over
// the trusted comment. Update packages are accepted only through verify_minisign().

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavlo {

using MinisignKeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
    MinisignKeyId key_id{};
    std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true;  // "ED"; false for legacy "Ed"
    MinisignKeyId key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<unsigned char, 64> global_signature{};
};

// A public-key file (an untrusted comment line, then the key line) or the key line alone.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// The updater's setting: the public-key file, base64-encoded once more.
Result<MinisignPublicKey> minisign_public_key_from_setting(std::string_view base64_of_file);

// A signature file: untrusted comment, signature line, trusted comment, global signature line.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks `message` against a signature file's text with `key`: the key identifier must match, the
// signature must verify, and so must the global signature over the trusted comment.
Result<void> verify_minisign(const MinisignPublicKey& key, std::string_view message, std::string_view signature_file);

// The key identifier as minisign prints it (upper-case hex of the little-endian number).
std::string minisign_key_id_text(const MinisignKeyId& id);

}  // namespace tavlo
