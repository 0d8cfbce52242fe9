#pragma once
// The PEM bundle of the only root certificates HTTPS connections trust, compiled in from the build's
// TAVLO_TRUSTED_ROOTS (generated source; see native/platform/linux/CMakeLists.txt).

#include <string_view>

namespace tavlo {

std::string_view compiled_trusted_roots();

}  // namespace tavlo
