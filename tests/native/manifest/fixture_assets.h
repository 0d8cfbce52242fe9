#pragma once
// The fixture page (fixture-dist/), embedded at build time by the same generator as the application.

#include <fstream>
#include <sstream>
#include <string>

#include "manifest/assets.h"

namespace tavlo::testing {

AssetTableData fixture_page_assets();

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace tavlo::testing
