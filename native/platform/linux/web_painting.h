#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavlo::platform {

// WebKit rasterises with Skia on the GPU by default and composites its layers with GL. On a machine
// without a GPU render node (a virtual machine, a remote or headless session), "the GPU" is Mesa's
// software rasteriser, which paints the same tiles several times slower than Skia's own CPU path,
// compiles its shaders with LLVM on first use and holds the buffers of GL contexts in every process:
// there WebKit paints on the CPU and composites nothing, drawing the page as one picture.

// Whether GL can only be software here: no GPU render node under `dri` (/dev/dri), or
// LIBGL_ALWAYS_SOFTWARE (its value, if set) asks for Mesa's software rasteriser.
bool gl_is_software(const std::filesystem::path& dri, std::optional<std::string_view> software_gl);

enum class Painting {
    Gpu,  // WebKit's own choice: GL
    Cpu,  // painted and composited on the CPU, no GL context
};

// Where GL is software, painting is on the CPU unless the user's WEBKIT_SKIA_ENABLE_CPU_RENDERING
// (its value, if set) turns Skia's CPU path off.
Painting painting_for(bool software_gl, std::optional<std::string_view> cpu_rendering);

// For the CPU, sets WEBKIT_SKIA_ENABLE_CPU_RENDERING and WEBKIT_DISABLE_COMPOSITING_MODE in this
// process's environment, which the web processes inherit, each unless the user set it. WebKit then
// makes no GL context, compiles no shader and holds no GL buffer in any process (it still opens an
// EGL display in the app and web processes, which loads Mesa); a view's hardware-acceleration setting
// alone would still set up the compositor at every start. Call it before any thread starts and before
// the first web process.
void choose_web_painting();

}  // namespace tavlo::platform
