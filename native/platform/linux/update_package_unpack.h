#pragma once
// Unpacks a verified update package (a gzip-compressed tar) into a folder of its own, so that nothing
// outside that folder changes whatever the package holds or the user's environment says:
//
// - the app inflates the package itself and feeds tar the plain stream, stopping past a size cap, so
//   a small archive cannot fill the disk;
// - tar runs without a shell, with a fixed environment (TAR_OPTIONS and the like never reach it) and
//   its safe options said explicitly;
// - afterwards every entry is looked at without following links: only files with one name, folders
//   and relative links that stay inside the folder are accepted.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "update/update_client.h"

namespace tavlo::platform {

// Four times the download cap: room for any real package, far below a disk's size.
inline constexpr uint64_t kMaxUnpackedUpdateBytes = 4 * kMaxUpdatePackageBytes;

// Unpacks `package` into `folder` (which exists and is empty). On failure the folder may hold part of
// the package; the caller removes it.
Result<void> unpack_update_package(std::string_view package, const std::string& folder,
                                   uint64_t max_unpacked_bytes = kMaxUnpackedUpdateBytes);

}  // namespace tavlo::platform
