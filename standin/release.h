#pragma once
// The stand-in's release host: "/latest.json" and the package it names. Nothing is published until a
// test (publish_release, or POST /__standin/release out of process) or the demo
// (publish_release_folder, made by scripts/publish-standin-release.sh) puts a release in place; until
// then "/latest.json" answers 204, which the updater reads as no release.

#include <string>

#include "standin/standin.h"

namespace tavlo::standin {

struct Release {
    std::string version;
    std::string notes;
    std::string package;         // the bytes served at /download/tavlo-<version>-linux-x86_64.tar.gz
    std::string signature_file;  // the package's minisign signature file
    std::string platform = "linux-x86_64";
};

void publish_release(Standin& standin, Release release);

// A folder holding "version" (one line), "notes" (optional), "package.tar.gz" and
// "package.tar.gz.minisig". An error when it holds no complete release.
Result<void> publish_release_folder(Standin& standin, const std::string& folder);

// The package's address on the release host.
std::string release_package_url(const Standin& standin, const std::string& version);

}  // namespace tavlo::standin
