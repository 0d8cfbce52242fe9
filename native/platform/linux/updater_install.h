#pragma once
// Where the application is installed and how an update replaces it. An install is a user prefix:
//
//     <prefix>/versions/<version>/tavlo     one folder per version
//     <prefix>/current -> versions/<version>  the version that starts
//
// An update unpacks its (already verified) package into a fresh folder beside the others, puts it in
// place as versions/<version> (exchanged with an older copy of that version in one step) and then
// points `current` at it by renaming a new link over the old one. Every step is atomic, so whenever an
// install fails or is killed, `current` names a complete version. One install at a time holds
// versions/.install.lock, and first removes what a killed install left. A copy that runs from anywhere
// else (a build folder) is never replaced.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "manifest/config.h"
#include "platform/linux/update_package_unpack.h"

namespace tavlo::platform {

inline constexpr std::string_view kInstalledExecutableName = "tavlo";

struct InstallLayout {
    std::string prefix;
    std::string versions;      // <prefix>/versions
    std::string current_link;  // <prefix>/current
    std::string running_folder;  // <prefix>/versions/<running version>
};

// The install that `executable` (a resolved path) runs from, or why it is not one.
Result<InstallLayout> install_layout_of(const std::string& executable);

// The folder name of a version ("0.2.0", "0.2.0-beta.1+7"); only digits, letters, "-", "." and "+".
std::string version_folder_name(const SemanticVersion& version);

// The steps of an install, in order.
enum class InstallStep { Locked, Staged, Unpacked, Checked, Synced, PutInPlace, OldCopyRemoved, LinkMade, Switched };

struct InstallOptions {
    uint64_t max_unpacked_bytes = kMaxUnpackedUpdateBytes;
    // Asked after each step; answering true abandons the install there without tidying up, as a
    // process killed at that point would (tests play interrupted installs with it).
    std::function<bool(InstallStep)> stop_after;
};

// Unpacks a gzip-compressed tar package, which must hold the executable `tavlo` (a regular file) at
// its top, as versions/<version> and switches `current` to it. Returns the new executable's path.
Result<std::string> install_update_package(const InstallLayout& layout, const SemanticVersion& version,
                                           std::string_view package, const InstallOptions& options = {});

// What a restart starts: the `current` link's executable when `running_executable` belongs to an
// install, otherwise `running_executable` itself.
std::string restart_executable_for(const std::string& running_executable);

}  // namespace tavlo::platform
