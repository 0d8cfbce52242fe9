/*
 * Gives the tests a throwaway folder and ways to see what a command left on disk or sent.
 * TempFolder owns its folder from construction to destruction and builds full paths inside it,
 * which the free functions then read, test or list. The request filter copies matching entries out
 * of the scripted transport while holding its lock.
 */
#pragma once
// Helpers for the transfer tests: a temporary folder, file contents, and the requests of one kind.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_calls.h"

namespace tavlo::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavlo-transfers-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer it is given, so the pattern must be a
        // writable string, not a literal.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // A test may have made the folder read-only, and its entries could not be deleted then.
        // Errors go into a code because a destructor must not throw.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the original still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(std::string_view name) const { return m_path + "/" + std::string(name); }
    std::string root() const { return m_path; }

    std::string write(std::string_view name, std::string_view content) const {
        // The unnamed stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

private:
    std::string m_path;
};

inline std::string file_content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    // The directory's order is unspecified, so comparing the result with a fixed list suits a
    // single entry; sort it first for more.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

inline std::vector<HttpRequest> requests_with_method(ScriptedTransport& http, std::string_view method) {
    std::lock_guard lock(http.m_mutex);
    std::vector<HttpRequest> out;
    for (const auto& r : http.requests)
        if (r.method == method)
            out.push_back(r);
    return out;
}

}  // namespace tavlo::testing
