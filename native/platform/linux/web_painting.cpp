/*
 * Decides from the render nodes and the environment whether WebKit paints on the CPU, and passes a
 * CPU choice on through environment variables.
 */
#include "platform/linux/web_painting.h"

#include <glib.h>
#include <unistd.h>

#include <system_error>
#include <string>

namespace tavlo::platform {

namespace {

constexpr const char* kCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr const char* kSoftwareGl = "LIBGL_ALWAYS_SOFTWARE";
constexpr const char* kNoCompositing = "WEBKIT_DISABLE_COMPOSITING_MODE";

// A node such as renderD128 counts only if this process may read and write it. A missing folder
// gives an empty loop and so false.
bool has_render_node(const std::filesystem::path& dri) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dri, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

std::optional<std::string_view> environment(const char* name) {
    const char* value = g_getenv(name);
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

bool gl_is_software(const std::filesystem::path& dri, std::optional<std::string_view> software_gl) {
    // Unset, empty and "0" do not force software GL, so the render nodes decide.
    if (software_gl && !software_gl->empty() && *software_gl != "0")
        return true;
    return !has_render_node(dri);
}

Painting painting_for(bool software_gl, std::optional<std::string_view> cpu_rendering) {
    if (!software_gl)
        return Painting::Gpu;
    // With software GL, "0" gives Gpu, while unset or "1" gives Cpu.
    return cpu_rendering && *cpu_rendering == "0" ? Painting::Gpu : Painting::Cpu;
}

void choose_web_painting() {
    if (painting_for(gl_is_software("/dev/dri", environment(kSoftwareGl)), environment(kCpuRendering)) != Painting::Cpu)
        return;
    // FALSE: a value the user set stays
    g_setenv(kCpuRendering, "1", FALSE);
    g_setenv(kNoCompositing, "1", FALSE);
}

}  // namespace tavlo::platform
