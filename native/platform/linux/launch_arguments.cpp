/*
 * Gathers start-up facts from /proc and the environment rather than from main's parameters.
 * process_arguments() yields owned words, which ApplicationArguments copies behind the program
 * name and exposes as a C-style argv. The other two functions stand alone.
 */
#include "platform/linux/launch_arguments.h"

#include <glib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tavlo::platform {

std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < text.size()) {
        // A NUL ends each argument: "app\0\0x\0" gives "app", "" and "x", so empty arguments
        // survive.
        size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

ApplicationArguments::ApplicationArguments(std::string program, const std::vector<std::string>& process_arguments) {
    m_words.push_back(std::move(program));
    if (process_arguments.size() > 1) {
        m_words.emplace_back("--");
        m_words.insert(m_words.end(), process_arguments.begin() + 1, process_arguments.end());
    }
    // Pointers are taken once m_words has stopped growing; a later insertion could move the
    // strings and leave them dangling.
    for (auto& word : m_words)
        m_pointers.push_back(word.data());
    m_pointers.push_back(nullptr);
}

std::string executable_path() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink writes no terminator, so the returned length is what trims the buffer; a failure
    // gives an empty path.
    if (length <= 0)
        return {};
    path.resize(static_cast<size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    return path;
}

void carry_activation_token() {
    const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
    if (token && *token && !g_getenv("DESKTOP_STARTUP_ID"))
        g_setenv("DESKTOP_STARTUP_ID", token, FALSE);
    // Consumed here: a program this process starts must not reuse it.
    g_unsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace tavlo::platform
