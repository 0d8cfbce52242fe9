/*
 * Remembers the latest press on the web view and spends it when the page asks for a window drag.
 * Three GTK signal handlers maintain m_held: a press or first touch fills it, the matching release
 * or touch end clears it, and start_dragging takes it, so one press starts at most one drag.
 * on_window_created has to run first, since it stores the shell and connects those handlers; until
 * then both commands answer with a failure.
 */
#include "platform/linux/window_plugin.h"

#include "platform/linux/window_frame.h"

namespace tavlo::platform {

void WindowPlugin::register_commands(PluginCommands& commands) {
    commands.add("window", "start_dragging", [this](Json, Resolver resolve) { start_dragging(std::move(resolve)); });
    commands.add("window", "internal_toggle_maximize",
                 [this](Json, Resolver resolve) { toggle_maximize(std::move(resolve)); });
}

void WindowPlugin::on_window_created(Shell& shell) {
    m_shell = &shell;
    GtkWidget* view = GTK_WIDGET(shell.main_window()->view());
    // Before the web view's own handling (these signals run last), and never consuming the event.
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_release), this);
    g_signal_connect(view, "touch-event", G_CALLBACK(on_touch), this);
}

gboolean WindowPlugin::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WindowPlugin*>(data);
    // GDK sends a double click as press, release, press, GDK_2BUTTON_PRESS, release; the extra
    // event is not a new press and is ignored here. A later press replaces an earlier one: with
    // button 1 down and then button 3, button 3 is held and releasing button 1 changes nothing.
    if (event->type == GDK_BUTTON_PRESS)
        self->m_held = HeldPress{gdk_event_get_device(reinterpret_cast<GdkEvent*>(event)), event->button,
                                 event->x_root, event->y_root, event->time, nullptr};
    return FALSE;
}

gboolean WindowPlugin::on_touch(GtkWidget*, GdkEventTouch* event, gpointer data) {
    auto* self = static_cast<WindowPlugin*>(data);
    if (event->type == GDK_TOUCH_BEGIN && event->emulating_pointer) {
        // The first finger acts as the primary button, as the page sees it.
        self->m_held = HeldPress{gdk_event_get_device(reinterpret_cast<GdkEvent*>(event)), GDK_BUTTON_PRIMARY,
                                 event->x_root, event->y_root, event->time, event->sequence};
    } else if ((event->type == GDK_TOUCH_END || event->type == GDK_TOUCH_CANCEL) && self->m_held &&
               self->m_held->touch == event->sequence) {
        // Sequences are compared, so lifting a second finger leaves the first one's press held.
        self->m_held.reset();
    }
    return FALSE;
}

gboolean WindowPlugin::on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WindowPlugin*>(data);
    // A finger is stored as the primary button too, so the touch test keeps a button release from
    // ending it; that is left to on_touch.
    if (self->m_held && !self->m_held->touch && self->m_held->button == event->button)
        self->m_held.reset();
    return FALSE;
}

GtkWindow* WindowPlugin::window() const {
    return m_shell && m_shell->main_window() ? m_shell->main_window()->window() : nullptr;
}

void WindowPlugin::start_dragging(Resolver resolve) {
    GtkWindow* target = window();
    if (!target) {
        resolve(fail("the window is gone"));
        return;
    }
    // A call that arrives after the button was let go would otherwise drag the window with no button held.
    if (!m_held) {
        resolve(fail("nothing is pressed on the window"));
        return;
    }
    // Copied out because the reset destroys the stored value. The press is spent even if the check
    // below fails, so a retry needs a new one.
    HeldPress press = *m_held;
    m_held.reset();  // the window manager takes the pointer from here; no release reaches the page
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(target));
    if (!surface || !press.device) {
        resolve(fail("the window is not shown"));
        return;
    }
    gdk_window_begin_move_drag_for_device(surface, press.device, static_cast<gint>(press.button),
                                          static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                                          press.time);
    // Null tells the page that the move was handed over, not that it has ended.
    resolve(Json(nullptr));
}

void WindowPlugin::toggle_maximize(Resolver resolve) {
    GtkWindow* target = window();
    if (!target) {
        resolve(fail("the window is gone"));
        return;
    }
    toggle_maximized(target);
    resolve(Json(nullptr));
}

}  // namespace tavlo::platform
