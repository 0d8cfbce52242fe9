#pragma once
// The release host's "/latest.json":
//   {"version": "0.2.0", "notes": "...", "pub_date": "2026-12-01T09:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../tavlo-0.2.0.tar.gz", "signature": "<base64>"}}}
// where "signature" is the package's minisign signature file, base64-encoded. A manifest without
// "platforms" may carry "url" and "signature" at the top for every platform.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "manifest/config.h"

namespace tavlo {

// The platform key of this build's packages.
inline constexpr std::string_view kUpdateTarget = "linux-x86_64";

struct ReleasePackage {
    std::string url;
    std::string signature;  // base64 of the signature file
};

struct ReleaseManifest {
    std::string version_text;
    SemanticVersion version;
    std::string notes;
    std::string pub_date;
    std::map<std::string, ReleasePackage, std::less<>> platforms;
    std::optional<ReleasePackage> any_platform;  // the top-level form

    // The package for `target`, if the manifest has one.
    std::optional<ReleasePackage> package_for(std::string_view target) const;
};

Result<ReleaseManifest> parse_release_manifest(std::string_view json_text);

}  // namespace tavlo
