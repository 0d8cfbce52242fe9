// The page names native commands by string in its typed command layer; a renamed or missing command
// would only show up as a rejected call at run time. Keep both sides in step here.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/command_table.h"

namespace {

std::set<std::string> commands_the_page_invokes() {
    std::ifstream file(std::string(TAVLO_SOURCE_DIR) + "/page/src/lib/nativeApi.ts");
    std::stringstream text;
    text << file.rdbuf();
    std::string source = text.str();
    // invoke('name', ...) and invoke<T>('name', ...); plugin commands ("plugin:...") live elsewhere.
    std::regex call(R"(invoke(?:<[^(]*>)?\(\s*['"]([a-z_]+)['"])");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

}  // namespace

TEST(PageContract, EveryCommandThePageInvokesIsRegistered) {
    auto names = commands_the_page_invokes();
    ASSERT_GT(names.size(), 50u) << "the page's command layer was not found or not parsed";
    for (const auto& name : names)
        EXPECT_NE(tavlo::find_command(name), nullptr) << "the page invokes '" << name << "', which no command answers";
}
