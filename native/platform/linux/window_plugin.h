#pragma once
// The window plugin's two page commands behind the title strip: "start_dragging" moves the window
// with the mouse button that is held on the page (a move drag started from the press that began it),
// and "internal_toggle_maximize" maximises or restores it. The page asks for the drag only once the
// pointer has moved a few pixels: a drag started on the press itself would swallow a double click.
// A press is a mouse button, a pen or a finger; the drag names its device, button, position and time,
// which is what a Wayland compositor needs to tie the move to that press (X11 takes it as well).

#include <gtk/gtk.h>

#include <optional>

#include "platform/linux/shell.h"

namespace tavlo::platform {

class WindowPlugin final : public ShellPlugin {
public:
    std::string_view name() const override { return "window"; }
    void register_commands(PluginCommands& commands) override;
    void on_window_created(Shell& shell) override;

private:
    struct HeldPress {
        GdkDevice* device;  // owned by the display, which outlives the window
        guint button;
        gdouble x_root;
        gdouble y_root;
        guint32 time;
        GdkEventSequence* touch;  // the finger's sequence; null for a button
    };

    static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_touch(GtkWidget*, GdkEventTouch* event, gpointer self);
    void start_dragging(Resolver resolve);
    void toggle_maximize(Resolver resolve);
    GtkWindow* window() const;

    Shell* m_shell = nullptr;
    std::optional<HeldPress> m_held;  // main thread only
};

}  // namespace tavlo::platform
