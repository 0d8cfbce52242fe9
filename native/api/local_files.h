#pragma once
// Reading and writing the user's local files for uploads, exports and downloads. Both run on the
// calling task's thread (tasks may block) and report failures as the system's own words.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavlo {

// The largest file an upload holds in memory; anything bigger fails for that file alone.
inline constexpr uint64_t kMaxUploadFileBytes = uint64_t{1} << 30;

// The system's message for an errno value with its number, e.g. "Permission denied (os error 13)".
std::string os_error_text(int error_number);

// Reads a whole regular file. Anything else (a directory, a FIFO, a device) is refused without being
// read, so a pipe cannot block the upload and /dev/zero cannot exhaust memory.
Result<std::string> read_regular_file(const std::string& path, uint64_t max_bytes = kMaxUploadFileBytes);

// Replaces the file at `path` with `content`: written to a new file in the same folder, flushed to
// disk, then renamed over the target, so a failed write leaves whatever was there untouched. A new
// file gets the default permissions; an existing one keeps its mode. The error is the system's text.
Result<void> write_file_replacing(const std::string& path, std::string_view content);

}  // namespace tavlo
