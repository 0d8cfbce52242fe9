#include "platform/linux/shell.h"

#include "manifest/assets.h"
#include "manifest/config.h"
#include "platform/linux/desktop_font_sheet.h"
#include "platform/linux/launch_arguments.h"
#include "platform/linux/open_url.h"
#include "platform/linux/web_context.h"
#include "shell/startup.h"

namespace tavlo::platform {

std::string start_page_url(const WindowConfig& window) {
    std::string url(kPageOrigin);
    url += '/';
    url += window.start_page;
    return url;
}

ShellBuilder::ShellBuilder() : m_router(route_command), m_url_opener(open_url_with_desktop) {}

ShellBuilder& ShellBuilder::plugin(std::unique_ptr<ShellPlugin> plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
}

ShellBuilder& ShellBuilder::manage(std::unique_ptr<AuthState> auth) {
    m_auth = std::move(auth);
    return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
    m_setup = std::move(hook);
    return *this;
}

ShellBuilder& ShellBuilder::invoke_handler(CommandRouter router) {
    m_router = std::move(router);
    return *this;
}

ShellBuilder& ShellBuilder::instance_mode(InstanceMode mode) {
    m_instance_mode = mode;
    return *this;
}

ShellBuilder& ShellBuilder::url_opener(UrlOpener opener) {
    m_url_opener = std::move(opener);
    return *this;
}

int ShellBuilder::run(AppContext context) {
    if (!m_auth)
        fatal("running the application failed: no authentication state was registered");
    // Deliberately never destroyed; see Shell.
    auto* shell = new Shell(std::move(*this), std::move(context));
    return shell->run();
}

Shell::Shell(ShellBuilder builder, AppContext context)
    : m_plugins(std::move(builder.m_plugins)),
      m_auth(std::move(builder.m_auth)),
      m_setup(std::move(builder.m_setup)),
      m_context(std::move(context)),
      // The app handle is built after the services; the notice comes only once the app runs.
      m_services(make_platform_services(
          [this](const std::string& notice) { (void)m_app.emit("auth:notice", Json(notice)); })),
      m_app(std::move(builder.m_url_opener)),
      m_command_context{m_app,        *m_auth,           *m_services.http, *m_services.credentials,
                        m_services.clock, m_services.executor, m_services.hosts},
      m_dispatcher(m_context.access, m_plugin_commands, std::move(builder.m_router), m_command_context,
                   m_context.config.main_window().label),
      m_scheme(*m_context.assets, m_context.config.content_security_policy),
      m_navigation(NavigationRules(std::string(kPageOrigin), m_context.config.content_security_policy),
                   [this](const std::string& url) { return m_app.open_url(url); },
                   start_page_url(m_context.config.main_window())),
      m_instance_mode(builder.m_instance_mode) {
    for (auto& plugin : m_plugins)
        plugin->register_commands(m_plugin_commands);
}

void Shell::add_plugin(std::unique_ptr<ShellPlugin> plugin) {
    plugin->register_commands(m_plugin_commands);
    if (m_main_window)
        plugin->on_window_created(*this);
    m_plugins.push_back(std::move(plugin));
}

int Shell::run() {
    const AppConfig& config = m_context.config;
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    carry_activation_token();

    auto flags = static_cast<GApplicationFlags>(
        G_APPLICATION_HANDLES_OPEN | (m_instance_mode == InstanceMode::Independent ? G_APPLICATION_NON_UNIQUE : 0));
    m_application = gtk_application_new(config.identifier.c_str(), flags);
    if (!m_application)
        fatal("running the application failed: invalid application identifier " + config.identifier);
    g_signal_connect(m_application, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(m_application, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(m_application, "open", G_CALLBACK(on_open), this);

    // No options of our own. The desktop starts us with a deep link as the argument (the desktop
    // entry's %u): GApplication hands it to the running instance over the session bus, or to "open"
    // here when this is the first; nothing is ever read as an option.
    ApplicationArguments arguments(config.identifier, process_arguments());
    int status = g_application_run(G_APPLICATION(m_application), arguments.count(), arguments.data());
    return status;
}

// Emitted in the primary instance only, once the single-instance hand-off is settled: a later
// launch, which hands itself to the running one and exits, never touches the secret store.
void Shell::on_startup(GApplication*, gpointer data) {
    auto* self = static_cast<Shell*>(data);
    self->m_auth->first_status_read.start(*self->m_services.credentials, self->m_services.executor,
                                          self->m_auth->session.generation());
}

void Shell::on_activate(GApplication*, gpointer data) {
    auto* self = static_cast<Shell*>(data);
    if (!self->m_main_window) {
        self->open_main_window();
        return;
    }
    for (auto& plugin : self->m_plugins)
        plugin->on_activate(*self);
}

void Shell::on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
    auto* self = static_cast<Shell*>(data);
    bool first = !self->m_main_window;
    if (first)
        self->open_main_window();
    std::vector<std::string> uris;
    for (gint i = 0; i < count; ++i) {
        gchar* uri = g_file_get_uri(files[i]);
        uris.emplace_back(uri);
        g_free(uri);
    }
    for (auto& plugin : self->m_plugins)
        plugin->on_open(*self, uris);
}

void Shell::open_main_window() {
    const AppConfig& config = m_context.config;
    m_web_context = make_web_context(config.identifier, m_scheme, sandbox_available());
    enable_automation(m_web_context, automation_target());
    m_main_window = std::make_unique<MainWindow>(m_application, config.main_window(), m_context.icon, m_web_context,
                                                 m_dispatcher, m_navigation, developer_tools_for_this_build());
    m_app.attach_main_window(m_main_window->window(), m_main_window->view());
    g_signal_connect_swapped(m_main_window->window(), "destroy",
                             G_CALLBACK(+[](GtkAppHandle* app) { app->attach_main_window(nullptr, nullptr); }), &m_app);
    // Plugins first: their page scripts and the web process's initial permissions must be in place
    // before the first document starts loading.
    for (auto& plugin : m_plugins)
        plugin->on_window_created(*this);
    // On this thread, before the load: asked on a thread of its own while the window was made, the
    // frame came later, not sooner.
    if (auto family = look_up_desktop_font())
        m_main_window->name_desktop_font(*family);
    // The start page goes to the web process with the load rather than through this process's scheme
    // handler: the moment the web process asks for it, this process is busy taking the window's first
    // update, and the document waited about 45 ms for its answer.
    const std::string url = start_page_url(config.main_window());
    auto document = start_document(*m_context.assets, config.main_window().start_page, config.content_security_policy);
    if (document)
        m_main_window->load_document(*document, url);
    else
        m_main_window->load(url);
    m_main_window->show();

    if (m_setup) {
        if (auto done = m_setup(*this); !done)
            fatal("running the application failed: setup failed: " + done.error());
    }
}

AutomationTarget Shell::automation_target() {
    auto version = parse_semantic_version(m_context.config.version);
    SemanticVersion v = version.ok() ? *version : SemanticVersion{};
    return AutomationTarget{
        .browser_name = kAutomationBrowserName,
        .major = unsigned(v.major),
        .minor = unsigned(v.minor),
        .micro = unsigned(v.patch),
        .view = [this]() -> WebKitWebView* { return m_main_window ? m_main_window->view() : nullptr; },
        .quit = [this] { g_application_quit(G_APPLICATION(m_application)); },
    };
}

}  // namespace tavlo::platform
