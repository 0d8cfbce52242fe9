#include "platform/linux/updater_install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "api/local_files.h"
#include "common/crypto.h"

extern char** environ;

namespace tavlo::platform {

namespace fs = std::filesystem;

namespace {

bool is_executable_file(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// Removes a folder of ours; failures leave litter, never a broken install.
void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string unique_suffix() { return hex_encode(random_bytes(6)); }

const char* tar_program() { return ::access("/usr/bin/tar", X_OK) == 0 ? "/usr/bin/tar" : "/bin/tar"; }

// Runs tar without a shell; its complaint (first lines of its error output) becomes the error text.
Result<void> unpack(const fs::path& archive, const fs::path& into) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return fail("cannot unpack the update: " + os_error_text(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    std::string program = tar_program();
    std::string file = archive.string();
    std::string directory = into.string();
    const char* argv[] = {program.c_str(), "--extract", "--gzip",        "--no-same-owner",
                          "--file",        file.c_str(), "--directory", directory.c_str(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return fail("cannot unpack the update: " + program + ": " + os_error_text(spawned));
    }
    std::string complaint;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (complaint.size() < 2048)
            complaint.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == ' '))
        complaint.pop_back();
    return fail("the update package could not be unpacked" + (complaint.empty() ? "" : ": " + complaint));
}

}  // namespace

std::string version_folder_name(const SemanticVersion& version) {
    std::string name = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    if (!version.pre_release.empty())
        name += "-" + version.pre_release;
    if (!version.build.empty())
        name += "+" + version.build;
    return name;
}

Result<InstallLayout> install_layout_of(const std::string& executable) {
    fs::path exe(executable);
    fs::path folder = exe.parent_path();
    fs::path versions = folder.parent_path();
    fs::path prefix = versions.parent_path();
    std::error_code error;
    bool installed = exe.filename() == kInstalledExecutableName && versions.filename() == "versions" &&
                     fs::is_symlink(prefix / "current", error);
    if (!installed)
        return fail("this copy of Tavlo runs from " + folder.string() +
                    ", which is not an installed copy; updates replace only an install made by "
                    "scripts/install.sh (a prefix with versions/<version> and a \"current\" link), never a "
                    "build folder");
    return InstallLayout{prefix.string(), versions.string(), (prefix / "current").string(), folder.string()};
}

Result<std::string> install_update_package(const InstallLayout& layout, const SemanticVersion& version,
                                           std::string_view package) {
    const fs::path versions(layout.versions);
    const std::string name = version_folder_name(version);
    const fs::path target = versions / name;
    if (fs::path(layout.running_folder).filename() == name)
        return fail("version " + name + " is the one running; it is not installed over itself");

    const std::string suffix = unique_suffix();
    const fs::path staging = versions / (".staging-" + suffix);
    const fs::path archive = versions / (".package-" + suffix + ".tar.gz");
    if (::mkdir(staging.c_str(), 0755) != 0)
        return fail("cannot prepare the update in " + versions.string() + ": " + os_error_text(errno));
    auto cleanup = [&] {
        remove_quietly(staging);
        remove_quietly(archive);
    };

    // The archive only feeds tar and is removed with the staging folder; what must survive a power
    // cut is the unpacked version, flushed below before `current` names it.
    if (auto written = write_file_replacing(archive.string(), package); !written) {
        cleanup();
        return fail("cannot write " + archive.string() + ": " + written.release_error().text);
    }
    if (auto unpacked = unpack(archive, staging); !unpacked) {
        cleanup();
        return unpacked.release_error();
    }
    remove_quietly(archive);
    if (!is_executable_file(staging / kInstalledExecutableName)) {
        cleanup();
        return fail("the update package holds no executable named tavlo");
    }

    // A folder of this version left by an earlier attempt goes aside first (rename cannot replace a
    // folder that has files), and is removed once the new one is in place.
    const fs::path aside = versions / (".replaced-" + suffix);
    std::error_code error;
    bool had_target = fs::exists(fs::symlink_status(target, error));
    if (had_target && ::rename(target.c_str(), aside.c_str()) != 0) {
        int saved = errno;
        cleanup();
        return fail("cannot replace " + target.string() + ": " + os_error_text(saved));
    }
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        int saved = errno;
        if (had_target)
            ::rename(aside.c_str(), target.c_str());
        cleanup();
        return fail("cannot put the update in place: " + os_error_text(saved));
    }
    if (had_target)
        remove_quietly(aside);

    // The unpacked files and the renames reach the disk before the link points at them: after a
    // crash, `current` names either the old version or a complete new one.
    int versions_dir = ::open(versions.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int synced = versions_dir >= 0 ? ::syncfs(versions_dir) : -1;
    int sync_error = errno;
    if (versions_dir >= 0)
        ::close(versions_dir);
    if (synced != 0)
        return fail("cannot save the update to disk: " + os_error_text(sync_error));

    // The switch: a new link renamed over `current` (rename replaces it in one step).
    const fs::path link_tmp = fs::path(layout.prefix) / (".current-" + suffix);
    const std::string link_text = "versions/" + name;
    if (::symlink(link_text.c_str(), link_tmp.c_str()) != 0)
        return fail("cannot switch to the update: " + os_error_text(errno));
    if (::rename(link_tmp.c_str(), layout.current_link.c_str()) != 0) {
        int saved = errno;
        ::unlink(link_tmp.c_str());
        return fail("cannot switch to the update: " + os_error_text(saved));
    }
    if (int dir = ::open(layout.prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return (target / kInstalledExecutableName).string();
}

std::string restart_executable_for(const std::string& running_executable) {
    auto layout = install_layout_of(running_executable);
    if (!layout)
        return running_executable;
    fs::path next = fs::path(layout->current_link) / kInstalledExecutableName;
    return is_executable_file(next) ? next.string() : running_executable;
}

}  // namespace tavlo::platform
