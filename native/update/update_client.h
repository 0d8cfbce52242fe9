#pragma once
// The self-updater's network half: asks the release host whether a newer release exists for this
// platform, and downloads its package, which is handed on only after its minisign signature verified.
// Every request goes through the given transport (the pinned one in the application).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/http.h"
#include "common/result.h"
#include "manifest/config.h"
#include "update/minisign.h"

namespace tavlo {

// Larger packages are refused before or while they download.
inline constexpr uint64_t kMaxUpdatePackageBytes = 512ull * 1024 * 1024;
inline constexpr std::chrono::seconds kUpdateCheckTimeout{30};
inline constexpr std::chrono::seconds kUpdateDownloadTimeout{30 * 60};

struct AvailableUpdate {
    std::string version;          // as the manifest writes it
    SemanticVersion parsed_version;
    std::string current_version;  // the running one
    std::string date;             // the manifest's "pub_date", or empty
    std::string body;             // the manifest's "notes", or empty
    std::string url;
    std::string signature;        // base64 of the signature file
};

// The release newer than `current` with a package for `target`, or nothing. Endpoints are tried in
// order until one answers with a manifest; a 204 answer means there is no release.
Result<std::optional<AvailableUpdate>> check_for_update(HttpTransport& http, const std::vector<std::string>& endpoints,
                                                        const SemanticVersion& current, std::string_view target);

struct DownloadObserver {
    std::function<void(std::optional<uint64_t> content_length)> started;
    std::function<void(size_t chunk_length)> progress;
    std::function<void()> finished;
};

// The package's bytes once the whole body arrived and its signature verified with `key`. A package
// over `max_bytes` is refused as soon as its length is announced or reached.
Result<std::string> download_update(HttpTransport& http, const AvailableUpdate& update, const MinisignPublicKey& key,
                                    const DownloadObserver& observer, uint64_t max_bytes = kMaxUpdatePackageBytes);

}  // namespace tavlo
