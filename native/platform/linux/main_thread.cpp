#include "platform/linux/main_thread.h"

#include <glib.h>

namespace tavlo::platform {

namespace {

extern "C" gboolean run_posted_work(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

extern "C" void free_posted_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> work) {
    // Default-priority idle: runs once the main loop has handled pending input and redraws, so a
    // flood of posts from workers never starves the window.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_posted_work, new std::function<void()>(std::move(work)),
                    free_posted_work);
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace tavlo::platform
