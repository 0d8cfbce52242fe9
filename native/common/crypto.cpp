/*
 * Wraps libsodium so that callers pass and receive bytes as strings. Functions that reach the
 * library call ensure_sodium first, which initialises it once per process; a new one has to do the
 * same. Both Base64 alphabets share encode and decode and differ only in the variant passed.
 * Decoding runs libsodium first, and describe_base64_fault reads the text again only after a
 * refusal, to word the error.
 */
#include "common/crypto.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tavlo {

namespace {

// libsodium must be initialised once before use; without a working random source nothing that
// depends on these primitives (PKCE, state values) can be done safely, so failing here is fatal.
void ensure_sodium() {
    static std::once_flag once;
    // If several threads arrive together, one runs the initialisation and the others wait for it.
    // sodium_init gives 0 on success and 1 when already initialised, so only a negative value is a
    // failure.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            std::abort();
    });
}

std::string encode(std::string_view bytes, int variant) {
    ensure_sodium();
    // The library's length counts a terminating NUL: 3 bytes need 4 symbols, so out starts with 5
    // characters and is cut to 4 below.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(out.size() - 1);  // the encoder's terminating NUL
    return out;
}

// Why libsodium refused a text, in words (it only says that it did): the first fault found.
std::string describe_base64_fault(std::string_view text, int variant) {
    const bool url_safe = variant == sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    const bool padded = variant == sodium_base64_VARIANT_ORIGINAL;
    // Gives a symbol's six-bit value, or -1 for a byte outside the alphabet; only the symbols for
    // 62 and 63 depend on the variant.
    auto symbol_value = [&](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == (url_safe ? '-' : '+'))
            return 62;
        if (c == (url_safe ? '_' : '/'))
            return 63;
        return -1;
    };
    // In the padded form, trailing "=" signs are not data. For a text that is empty or all "=",
    // find_last_not_of gives npos and adding 1 wraps to 0. In the unpadded form "=" counts as data
    // and is reported as an unexpected byte.
    const size_t data_end = padded ? text.find_last_not_of('=') + 1 : text.size();
    for (size_t i = 0; i < data_end; ++i) {
        if (symbol_value(text[i]) < 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(text[i]));
            return std::string("invalid base64: unexpected byte ") + byte + " at offset " + std::to_string(i);
        }
    }
    const size_t padding = text.size() - data_end;
    // A single leftover symbol holds six bits, too few for a byte.
    if (data_end % 4 == 1)
        return "invalid base64: a lone symbol at offset " + std::to_string(data_end - 1);
    // The total must be a multiple of 4 with at most two "=". "QQ=" fails on its length of 3,
    // "QUJD====" on its four signs although 8 divides by 4.
    if (padded && ((data_end + padding) % 4 != 0 || padding > 2))
        return "invalid base64: the padding is missing or wrong (" + std::to_string(text.size()) +
               " characters, " + std::to_string(padding) + " of them \"=\")";
    if (data_end > 0 && data_end % 4 != 0) {
        // Two leftover symbols hold 12 bits for one byte, leaving 4 spare; three hold 18 bits for
        // two bytes, leaving 2. In "QR==" R is 17, whose low four bits are 1, so offset 1 is
        // reported; "QQ==" ends in 16 and passes.
        const int spare_bits = data_end % 4 == 2 ? 4 : 2;
        if (symbol_value(text[data_end - 1]) & ((1 << spare_bits) - 1))
            return "invalid base64: the last symbol at offset " + std::to_string(data_end - 1) +
                   " has bits set beyond the data";
    }
    return "invalid base64";
}

Result<std::string> decode(std::string_view text, int variant) {
    ensure_sodium();
    // Room for the largest result, rounded up: 6 symbols get 6 bytes of space for 4 bytes of data,
    // and written then sets the real length.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t written = 0;
    const char* end = nullptr;
    int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                               text.size(), nullptr, &written, &end, variant);
    // Given an end pointer, libsodium can stop at a foreign byte and still return 0, so the end is
    // checked too: "QUJD*" stops at offset 4 of 5.
    if (rc != 0 || end != text.data() + text.size())
        return fail(describe_base64_fault(text, variant));
    out.resize(written);
    return out;
}

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes, sodium_base64_VARIANT_ORIGINAL); }

Result<std::string> base64_decode(std::string_view text) { return decode(text, sodium_base64_VARIANT_ORIGINAL); }

std::string base64url_encode(std::string_view bytes) {
    return encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

Result<std::string> base64url_decode(std::string_view text) {
    return decode(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string sha256(std::string_view bytes) {
    ensure_sodium();
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return digest;
}

std::string blake2b_512(std::string_view bytes) {
    ensure_sodium();
    std::string digest(crypto_generichash_BYTES_MAX, '\0');
    // The null key of length 0 asks for the unkeyed digest.
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    return digest;
}

bool ed25519_verify(std::string_view signature, std::string_view message, std::string_view public_key) {
    ensure_sodium();
    // libsodium reads fixed lengths through bare pointers, so without this check a short signature
    // or key would be read past its end.
    if (signature.size() != crypto_sign_BYTES || public_key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(public_key.data())) == 0;
}

std::string random_bytes(size_t count) {
    ensure_sodium();
    std::string out(count, '\0');
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string hex_encode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading the bytes as unsigned keeps the shift from giving a negative index; 0xAF becomes
    // "af".
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    ensure_sodium();
    if (a.size() != b.size())
        return false;
    // An empty view may hold a null pointer, so it is answered before sodium_memcmp.
    if (a.empty())
        return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tavlo
