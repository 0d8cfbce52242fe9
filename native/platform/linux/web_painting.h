#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavlo::platform {

// WebKit rasterises with Skia on the GPU by default. On a machine without a GPU render node (a
// virtual machine, a remote or headless session), "the GPU" is Mesa's software rasteriser, which
// paints the same tiles several times slower than Skia's own CPU path and holds the extra buffers of
// a GL context: there WebKit is told to paint on the CPU.

// Whether GL can only be software here: no GPU render node under `dri` (/dev/dri), or
// LIBGL_ALWAYS_SOFTWARE (its value, if set) asks for Mesa's software rasteriser.
bool gl_is_software(const std::filesystem::path& dri, std::optional<std::string_view> software_gl);

// Sets WEBKIT_SKIA_ENABLE_CPU_RENDERING in this process's environment, which the web processes
// inherit, when GL is software and the user has not set it either way. Call it before any thread
// starts and before the first web process.
void choose_web_painting();

}  // namespace tavlo::platform
