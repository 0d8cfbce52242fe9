#pragma once
// The self-updater's page commands: "plugin:updater|check", "download", "install" and
// "download_and_install", and "plugin:resources|close" for the update handle that check hands out.
//
// check asks the release host (over the application's pinned transport) for a release newer than the
// running version with a package for this platform and answers {rid, currentVersion, version, date,
// body} or null. download reports {event: "Started", data: {contentLength}}, {event: "Progress",
// data: {chunkLength}} and {event: "Finished"} on the call's channel ("onEvent") and keeps the package
// once its signature verified; install unpacks the kept package into the install prefix and switches
// to it. The setup hook registers the plugin; settings it cannot use end start-up.

#include <functional>
#include <memory>
#include <string>

#include "common/http.h"
#include "contract/app_handle.h"
#include "contract/executor.h"
#include "manifest/config.h"
#include "platform/linux/shell.h"
#include "platform/linux/updater_install.h"

namespace tavlo::platform {

struct UpdaterServices {
    HttpTransport& http;
    AppHandle& app;
    Executor& executor;
    // The running executable's resolved path (tests pretend to run from a prefix of their own).
    std::function<std::string()> running_executable;
    // How installs go (tests lower the size cap).
    InstallOptions install = {};
};

class UpdaterPlugin final : public ShellPlugin {
public:
    // The settings come from the configuration record's "updater" entry; the running version from the
    // package information.
    static Result<std::unique_ptr<UpdaterPlugin>> create(const AppConfig& config, const PackageInfo& package,
                                                         UpdaterServices services);
    ~UpdaterPlugin() override;

    std::string_view name() const override { return "updater"; }
    void register_commands(PluginCommands& commands) override;

    struct State;

private:
    explicit UpdaterPlugin(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

}  // namespace tavlo::platform
