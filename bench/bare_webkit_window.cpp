// The reference for the start-up figures: a bare WebKitGTK window whose one-line page makes one IPC
// call with a reply, as the app's page does. It prints "answered <CLOCK_MONOTONIC ns>" when it answers
// the call, then waits to be ended. The web process sandbox follows the app's rule (on where bwrap
// and xdg-dbus-proxy are installed), so the ratio measures the app's own start-up work.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kPage =
    "<!doctype html><script>webkit.messageHandlers.ipc.postMessage('ping').then((r) => document.title = r)</script>";

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "pong");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    std::printf("answered %lld\n", monotonic_ns());
    std::fflush(stdout);
    return TRUE;
}

bool sandbox_available() {
    gchar* bwrap = g_find_program_in_path("bwrap");
    gchar* proxy = g_find_program_in_path("xdg-dbus-proxy");
    bool available = bwrap && proxy;
    g_free(bwrap);
    g_free(proxy);
    return available;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, sandbox_available());
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(on_call), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
