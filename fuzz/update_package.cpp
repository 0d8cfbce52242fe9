// What the release host sends is outside input until its signature verified: the manifest, the
// versions in it and the signature file must be refused without crashing, versions must order
// consistently, and nothing made from the input alone verifies with a key it does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/minisign.h"
#include "update/release_manifest.h"
#include "update/version_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavlo;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (auto manifest = parse_release_manifest(input); manifest.ok()) {
        auto again = parse_release_version(manifest->version_text);
        if (!again.ok() || compare_versions(*again, manifest->version) != 0)
            std::abort();
    }

    // Two versions from the two halves: the order is antisymmetric and equal texts compare equal.
    const std::string_view left = input.substr(0, size / 2);
    const std::string_view right = input.substr(size / 2);
    auto a = parse_release_version(left);
    auto b = parse_release_version(right);
    if (a.ok() && b.ok()) {
        int ab = compare_versions(*a, *b);
        int ba = compare_versions(*b, *a);
        if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0) || (left == right && ab != 0))
            std::abort();
    }

    // The key of the signature (whatever it names) with an all-zero public key: never verifies.
    if (auto signature = parse_minisign_signature(input); signature.ok()) {
        MinisignPublicKey key;
        key.key_id = signature->key_id;
        if (verify_minisign(key, input, input).ok())
            std::abort();
    }
    (void)parse_minisign_public_key(input);
    return 0;
}
