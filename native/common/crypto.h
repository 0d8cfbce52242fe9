#pragma once
// Byte primitives on libsodium: Base64 in the standard and URL-safe alphabets, SHA-256, BLAKE2b,
// Ed25519 signature checks and random bytes from the operating system. Byte strings travel as std::string.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavlo {

// Standard alphabet with "=" padding.
std::string base64_encode(std::string_view bytes);
// Strict: standard alphabet, padding required, no whitespace, no stray bits. The error names the
// first fault.
Result<std::string> base64_decode(std::string_view text);

// URL-safe alphabet ("-" and "_") without padding, as PKCE and JWTs use it.
std::string base64url_encode(std::string_view bytes);
// Strict: URL-safe alphabet, no padding, no whitespace, no stray bits.
Result<std::string> base64url_decode(std::string_view text);

// The 32-byte SHA-256 digest.
std::string sha256(std::string_view bytes);

// The 64-byte BLAKE2b digest (minisign's prehash).
std::string blake2b_512(std::string_view bytes);

// Whether a 64-byte Ed25519 signature of `message` verifies with a 32-byte public key.
bool ed25519_verify(std::string_view signature, std::string_view message, std::string_view public_key);

// `count` bytes from the operating system's random source.
std::string random_bytes(size_t count);

// Lower-case hex of bytes (for fingerprints in tests and tools).
std::string hex_encode(std::string_view bytes);

// Compares two byte strings in time that depends only on their lengths.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace tavlo
