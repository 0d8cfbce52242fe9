#pragma once
// What this process was started with, read from /proc: the arguments the desktop passed (a deep link
// from a desktop entry's %u) and the executable to start again on a restart.

#include <string>
#include <vector>

namespace tavlo::platform {

// The process's arguments, the program name first.
std::vector<std::string> process_arguments();

// The argument vector handed to GApplication: `program`, then "--" and the process's own arguments,
// so that GApplication takes each of them as a file or URI to open and never as an option of its own
// (the application has no command-line options). Just `program` when there are none.
class ApplicationArguments {
public:
    ApplicationArguments(std::string program, const std::vector<std::string>& process_arguments);
    int count() const { return static_cast<int>(m_pointers.size()) - 1; }
    char** data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_pointers;  // into m_words, null-terminated
};

// A launcher on Wayland names the launch's activation token in XDG_ACTIVATION_TOKEN; GTK 3 forwards
// only DESKTOP_STARTUP_ID to the running instance (which then raises its window with it through
// xdg-activation). Copies the one into the other where only the first is set.
void carry_activation_token();

// The path of the running executable. After an update has replaced the file, the path of the new one
// (the kernel marks the old, running image " (deleted)").
std::string executable_path();

}  // namespace tavlo::platform
