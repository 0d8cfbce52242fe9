#include "manifest/app_context.h"

#include "manifest/build_settings.h"

namespace tavlo {

Result<AppContext> build_app_context(AssetTableData assets) {
    return build_app_context(std::move(assets), build::kVersion);
}

Result<AppContext> build_app_context(AssetTableData assets, std::string version) {
    AppConfig config = TRY(make_app_config(std::move(version)));
    // The updater reads these when it starts; unusable settings must stop start-up here, not later.
    TRY(updater_settings(config));
    auto table = std::make_unique<AssetTable>(assets);
    PackageInfo package = TRY(make_package_info(config));
    AccessAuthority access = AccessAuthority::compiled();
    return AppContext{std::move(config), std::move(table), std::move(package), std::move(access),
                      default_window_icon()};
}

}  // namespace tavlo
