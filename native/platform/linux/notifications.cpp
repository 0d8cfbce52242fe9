/*
 * Connects the page's web notifications to the desktop and remembers whether the user permits
 * them. The stored decision is loaded when the window is created and handed to WebKit, and
 * permission requests are then answered from it. While it is undecided, requests queue behind a
 * single question, and decide() records the answer and settles the whole queue. Permitted
 * notifications are forwarded to GApplication. The signal handlers share the plugin through a raw
 * pointer, so it must outlive the view and its context.
 */
#include "platform/linux/notifications.h"

#include "manifest/config.h"
#include "platform/linux/gobject_ptr.h"

namespace tavlo::platform {

namespace {

constexpr const char* kKey = "notifications";

}  // namespace

// Reads an object such as {"notifications":"granted"}. A missing file, malformed JSON, a value
// that is not a string and an unknown word all count as undecided, so a damaged file leads to a
// new question rather than to a grant or a denial.
NotificationPermission NotificationPermissionStore::load() const {
    gchar* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(m_path.c_str(), &raw, &length, nullptr))
        return NotificationPermission::Undecided;
    // Takes ownership of the buffer before parsing, so that each return below frees it.
    GCharPtr text(raw);
    auto json = parse_json(std::string_view(text.get(), length));
    if (!json.ok() || !json->is_object() || !json->contains(kKey) || !(*json)[kKey].is_string())
        return NotificationPermission::Undecided;
    const std::string& value = (*json)[kKey].get_ref<const std::string&>();
    if (value == "granted")
        return NotificationPermission::Granted;
    if (value == "denied")
        return NotificationPermission::Denied;
    return NotificationPermission::Undecided;
}

Result<void> NotificationPermissionStore::save(NotificationPermission decision) const {
    // Undecided has no stored form: the call succeeds without writing, and a file already there
    // keeps its decision.
    if (decision == NotificationPermission::Undecided)
        return {};
    GCharPtr folder(g_path_get_dirname(m_path.c_str()));
    // An existing folder counts as success; folders created here are open to the owner alone.
    if (g_mkdir_with_parents(folder.get(), 0700) != 0)
        return fail("could not create " + std::string(folder.get()));
    std::string text = to_compact_json(Json{{kKey, decision == NotificationPermission::Granted ? "granted" : "denied"}});
    GError* raw_error = nullptr;
    // Written to a temporary file and renamed: a crash leaves the old decision or the new one.
    if (!g_file_set_contents(m_path.c_str(), text.data(), static_cast<gssize>(text.size()), &raw_error)) {
        // GLib hands over the error, so it is wrapped before its message is read and freed on
        // return.
        GErrorPtr error(raw_error);
        return fail("could not save the notification permission: " + std::string(error->message));
    }
    return {};
}

std::string notification_permission_path(const std::string& identifier) {
    GCharPtr path(g_build_filename(g_get_user_data_dir(), identifier.c_str(), "notification-permission.json", nullptr));
    return path.get();
}

// Returns as soon as the dialog is shown; the answer comes later, from the main loop. Without a
// main window the dialog has no parent.
void ask_with_dialog(Shell& shell, std::function<void(NotificationPermission)> answer) {
    GtkWindow* parent = shell.main_window() ? shell.main_window()->window() : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                               "Allow Tavlo to show notifications?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                             "Tavlo lets you know when research finishes and when an update is "
                                             "ready. You will not be asked again.");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Don't Allow", GTK_RESPONSE_REJECT, "Allow", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // The callback has to live on after this function returns, so it moves to the heap and the
    // response handler deletes it after the call.
    auto* pending = new std::function<void(NotificationPermission)>(std::move(answer));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                         auto* answer = static_cast<std::function<void(NotificationPermission)>*>(data);
                         // Closing the dialog without pressing a button gives a third response
                         // code, which maps to Undecided: the waiting requests are denied, but
                         // nothing is remembered.
                         NotificationPermission decision = response == GTK_RESPONSE_ACCEPT   ? NotificationPermission::Granted
                                                           : response == GTK_RESPONSE_REJECT ? NotificationPermission::Denied
                                                                                             : NotificationPermission::Undecided;
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                         (*answer)(decision);
                         delete answer;
                     }),
                     pending);
    gtk_widget_show(dialog);
}

void NotificationPlugin::register_commands(PluginCommands& commands) {
    // The page asks this while the web permission is still undecided in its web process.
    commands.add("notification", "is_permission_granted", [this](Json, Resolver resolve) {
        // Denied and undecided both answer false; the page cannot tell them apart through this
        // command.
        resolve(Json(m_decision == NotificationPermission::Granted));
    });
}

// The shell and the decision are set before any signal is connected, because the handlers read
// both. The main window must already exist, as its view is used without a check.
void NotificationPlugin::on_window_created(Shell& shell) {
    m_shell = &shell;
    m_store = std::make_unique<NotificationPermissionStore>(notification_permission_path(shell.context().config.identifier));
    m_decision = m_store->load();

    WebKitWebView* view = shell.main_window()->view();
    WebKitWebContext* context = webkit_web_view_get_context(view);
    // The page's web process starts after this and learns the remembered decision: a grant reads as
    // "granted" to the page; a denial still reads "default" (WebKit's choice), and the page's next
    // request is denied from memory without asking.
    g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(on_initialize_permissions), this);
    initialize_web_permissions(context);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), this);
}

// Runs once directly and again whenever the context asks, so a web process started later in the
// run receives the decision as it stands then, including one made since the window was created.
void NotificationPlugin::initialize_web_permissions(WebKitWebContext* context) const {
    if (m_decision == NotificationPermission::Undecided)
        return;
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri((std::string(kPageOrigin) + "/").c_str());
    GList* origins = g_list_append(nullptr, origin);
    if (m_decision == NotificationPermission::Granted)
        webkit_web_context_initialize_notification_permissions(context, origins, nullptr);
    else
        webkit_web_context_initialize_notification_permissions(context, nullptr, origins);
    // Frees only the list nodes; the origin inside is released separately on the next line.
    g_list_free(origins);
    webkit_security_origin_unref(origin);
}

void NotificationPlugin::on_initialize_permissions(WebKitWebContext* context, gpointer data) {
    static_cast<NotificationPlugin*>(data)->initialize_web_permissions(context);
}

// Returning TRUE claims the request even while it is unanswered, which lets the reply wait for the
// dialog.
gboolean NotificationPlugin::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return FALSE;  // other permissions keep WebKit's default (refused)
    auto* self = static_cast<NotificationPlugin*>(data);
    switch (self->m_decision) {
    case NotificationPermission::Granted:
        webkit_permission_request_allow(request);
        return TRUE;
    case NotificationPermission::Denied:
        webkit_permission_request_deny(request);
        return TRUE;
    case NotificationPermission::Undecided:
        break;
    }
    // The extra reference keeps the request alive after this handler returns; decide() releases
    // it.
    self->m_waiting.push_back(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
    // Only the request that starts the queue opens a question: if two more arrive while the dialog
    // is up, one answer settles all three. The request is queued before asking, so even an asker
    // that replies at once finds it.
    if (self->m_waiting.size() == 1)
        self->m_asker(*self->m_shell, [self](NotificationPermission decision) { self->decide(decision); });
    return TRUE;
}

void NotificationPlugin::decide(NotificationPermission decision) {
    if (decision != NotificationPermission::Undecided) {
        m_decision = decision;
        (void)m_store->save(decision);  // unsaved, it still holds for this run
    }
    // The queue is emptied before any reply is sent, so a request arriving in the meantime starts
    // a new queue instead of changing the one being walked. An undecided answer denies these
    // requests but leaves m_decision as it was, so the next one asks again.
    for (WebKitPermissionRequest* request : std::exchange(m_waiting, {})) {
        if (decision == NotificationPermission::Granted)
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        g_object_unref(request);
    }
}

gboolean NotificationPlugin::on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
    auto* self = static_cast<NotificationPlugin*>(data);
    const gchar* title = webkit_notification_get_title(notification);
    const gchar* body = webkit_notification_get_body(notification);
    GObjectPtr<GNotification> desktop(g_notification_new(title ? title : ""));
    if (body && *body)
        g_notification_set_body(desktop.get(), body);
    // A tag names a notification the page may replace; without one each notification stands alone.
    const gchar* tag = webkit_notification_get_tag(notification);
    // Sending under an id already in use replaces that notification. Tag "update" gives
    // "tag-update" each time, while untagged ones count up as "notification-1", "notification-2".
    // The prefix keeps a page's tag "notification-1" from colliding with the counter.
    std::string id = tag && *tag ? std::string("tag-") + tag : "notification-" + std::to_string(++self->m_shown);
    g_application_send_notification(G_APPLICATION(self->m_shell->application()), id.c_str(), desktop.get());
    // TRUE stops WebKit from showing a notification of its own as well.
    return TRUE;
}

}  // namespace tavlo::platform
