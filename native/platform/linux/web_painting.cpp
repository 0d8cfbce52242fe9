#include "platform/linux/web_painting.h"

#include <glib.h>
#include <unistd.h>

#include <system_error>
#include <string>

namespace tavlo::platform {

namespace {

constexpr const char* kCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr const char* kSoftwareGl = "LIBGL_ALWAYS_SOFTWARE";

bool has_render_node(const std::filesystem::path& dri) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dri, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool gl_is_software(const std::filesystem::path& dri, std::optional<std::string_view> software_gl) {
    if (software_gl && !software_gl->empty() && *software_gl != "0")
        return true;
    return !has_render_node(dri);
}

void choose_web_painting() {
    const char* software_gl = g_getenv(kSoftwareGl);
    if (gl_is_software("/dev/dri", software_gl ? std::optional<std::string_view>(software_gl) : std::nullopt))
        g_setenv(kCpuRendering, "1", FALSE);  // FALSE: a value the user set stays
}

}  // namespace tavlo::platform
