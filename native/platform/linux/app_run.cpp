#include "platform/linux/app_run.h"

#include "auth/auth_state.h"
#include "auth/deep_link.h"
#include "manifest/app_context.h"
#include "manifest/build_settings.h"
#include "platform/linux/deep_link_plugin.h"
#include "platform/linux/launch_arguments.h"
#include "platform/linux/plugin_assembly.h"
#include "platform/linux/shell.h"
#include "platform/linux/updater_plugin.h"
#include "platform/linux/web_painting.h"
#include "shell/router.h"
#include "shell/startup.h"

namespace tavlo::platform {

namespace {

// The version this executable reports. The test flavour links the same objects a second time as
// "tavlo-next", reporting the next version: the signed release its update journey installs.
#ifdef TAVLO_NEXT_VERSION
constexpr const char* kAppVersion = TAVLO_NEXT_VERSION;
#else
constexpr const char* kAppVersion = build::kVersion;
#endif

// Runs once, after the main window exists: registers the self-updater (settings it cannot use end
// start-up) and subscribes the deep-link intake to newly opened URLs.
Result<void> setup_app(Shell& shell) {
    CommandContext& services = shell.command_context();
    shell.add_plugin(TRY(UpdaterPlugin::create(shell.context().config, shell.context().package,
                                               UpdaterServices{services.http, shell.app_handle(), services.executor,
                                                               executable_path})));
    if (auto* deep_links = shell.plugin<DeepLinkPlugin>())
        deep_links->on_urls([&shell](std::string_view urls) { handle_open_urls(shell.command_context(), urls); });
    return {};
}

}  // namespace

int run(CommandRouter router, std::unique_ptr<ShellPlugin> bench_plugin) {
    choose_web_painting();
    ShellBuilder builder;
    register_plugins(builder);
    if (bench_plugin)
        builder.plugin(std::move(bench_plugin));
    builder.manage(std::make_unique<AuthState>());
    builder.setup(setup_app);
    builder.invoke_handler(std::move(router));
    AppContext context = build_context_or_exit([] { return build_app_context(page_assets(), kAppVersion); });
    return builder.run(std::move(context));
}

}  // namespace tavlo::platform
