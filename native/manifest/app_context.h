#pragma once
// The application context the shell starts from: the configuration record, the embedded page, the
// package information, the access-control authority and the default window icon. Built once, on
// the start-up thread, and never changed afterwards.

#include <cstdint>
#include <memory>
#include <span>

#include "common/result.h"
#include "manifest/access.h"
#include "manifest/assets.h"
#include "manifest/config.h"

namespace tavlo {

struct WindowIcon {
    std::span<const uint8_t> rgba;  // 32 x 32 pixels, RGBA, rows top to bottom: 4096 bytes
    int width = 0;
    int height = 0;
};

// The compiled default window icon.
WindowIcon default_window_icon();

struct AppContext {
    AppConfig config;
    std::unique_ptr<AssetTable> assets;
    PackageInfo package;
    AccessAuthority access;
    WindowIcon icon;
};

// Builds the context in order: configuration record, asset table, package information, access
// authority, then the icon. Pass `page_assets()` in the application. Without a version, the context
// reports this build's version.
Result<AppContext> build_app_context(AssetTableData assets);
Result<AppContext> build_app_context(AssetTableData assets, std::string version);

}  // namespace tavlo
