/*
 * Installs an update beside the running version and then switches to it. The work goes one way:
 * take the lock, clear leftovers, unpack into a hidden staging folder, check the executable,
 * flush, rename the folder into place, rename a link over `current`. Each step waits for the
 * success of the one before, because the link must not name an incomplete folder. A failure up to
 * the placing deletes the staging folder, while a requested stop leaves it for the next install. A
 * restart follows the same link.
 */
#include "platform/linux/updater_install.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "api/local_files.h"
#include "common/crypto.h"
#include "platform/linux/unique_fd.h"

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

bool starts_with_any(const std::string& name, std::initializer_list<std::string_view> prefixes) {
    for (auto prefix : prefixes)
        if (name.starts_with(prefix))
            return true;
    return false;
}

// What an install killed part-way leaves: its staging folder, an archive (written by earlier
// versions), an old copy put aside, the new link before its rename. Only called under the lock.
void remove_leftovers(const InstallLayout& layout) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(layout.versions, error))
        if (starts_with_any(entry.path().filename().string(), {".staging-", ".package-", ".replaced-"}))
            remove_quietly(entry.path());
    for (const auto& entry : fs::directory_iterator(layout.prefix, error))
        if (entry.path().filename().string().starts_with(".current-"))
            remove_quietly(entry.path());
}

// One install at a time per prefix (the app, or scripts/install.sh). A second one is refused rather
// than left waiting behind an install that may never end.
Result<UniqueFd> lock_install(const InstallLayout& layout) {
    const std::string path = (fs::path(layout.versions) / ".install.lock").string();
    // O_NOFOLLOW makes the open fail if the lock's name is a symbolic link, and O_CLOEXEC keeps
    // started programs from inheriting the descriptor and with it the lock. The file itself may
    // stay behind: only the lock on it counts.
    UniqueFd lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!lock)
        return fail("cannot prepare the update in " + layout.versions + ": " + os_error_text(errno));
    // The kernel drops this lock when the descriptor closes, also when the process is killed, so a
    // crash does not block the next install.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return fail("another install of Tavlo into " + layout.prefix + " is in progress; try again once it ended");
        return fail("cannot lock " + path + ": " + os_error_text(errno));
    }
    return lock;
}

// With `whole_file_system`, syncfs flushes the file system that holds `folder`, which covers the
// contents of the unpacked files without walking the tree. Otherwise fsync saves the folder's own
// entries, which is what a rename changes.
Result<void> sync_folder(const std::string& folder, bool whole_file_system) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || (whole_file_system ? ::syncfs(dir.get()) : ::fsync(dir.get())) != 0)
        return fail("cannot save the update to disk: " + os_error_text(errno));
    return {};
}

// The link `current` names ("versions/<name>"), or "" when it names nothing readable.
std::string current_link_text(const InstallLayout& layout) {
    std::error_code error;
    fs::path text = fs::read_symlink(layout.current_link, error);
    return error ? std::string() : text.string();
}

// Puts `staging` in place as `target`. An existing copy of the version is exchanged with it in one
// step, so a `current` naming that version names a complete folder throughout; the old copy ends up
// at `staging`'s name. Where the file system cannot exchange, a copy that `current` does not name may
// go aside first; one that it names is left alone.
Result<void> put_in_place(const InstallLayout& layout, const fs::path& staging, const fs::path& target,
                          const std::string& link_text, const std::string& suffix) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link under the version's name still
    // counts as present and goes to the exchange.
    if (!fs::exists(fs::symlink_status(target, error))) {
        if (::rename(staging.c_str(), target.c_str()) != 0)
            return fail("cannot put the update in place: " + os_error_text(errno));
        return {};
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return {};
    // Saved at once, because reading the link below may overwrite errno.
    const int exchange_error = errno;
    // EINVAL and ENOSYS are taken to mean that the exchange is unsupported; other errors are real
    // failures. The fallback leaves a moment with no folder at `target`, so it is refused when
    // `current` reads versions/0.2.0 and 0.2.0 is being replaced.
    if ((exchange_error != EINVAL && exchange_error != ENOSYS) || current_link_text(layout) == link_text)
        return fail("cannot replace " + target.string() + ": " + os_error_text(exchange_error));
    const fs::path aside = fs::path(layout.versions) / (".replaced-" + suffix);
    if (::rename(target.c_str(), aside.c_str()) != 0)
        return fail("cannot replace " + target.string() + ": " + os_error_text(errno));
    // If this second rename fails, the old copy is moved back and the error of this rename is
    // reported.
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        int saved = errno;
        ::rename(aside.c_str(), target.c_str());
        return fail("cannot put the update in place: " + os_error_text(saved));
    }
    remove_quietly(aside);
    return {};
}

const char* step_name(InstallStep step) {
    switch (step) {
    case InstallStep::Locked: return "locked";
    case InstallStep::Staged: return "staged";
    case InstallStep::Unpacked: return "unpacked";
    case InstallStep::Checked: return "checked";
    case InstallStep::Synced: return "synced";
    case InstallStep::PutInPlace: return "put in place";
    case InstallStep::OldCopyRemoved: return "old copy removed";
    case InstallStep::LinkMade: return "link made";
    case InstallStep::Switched: return "switched";
    }
    return "?";
}

}  // namespace

// Pre-release and build text are part of the name, so 0.2.0+7 and 0.2.0+8 get separate folders.
std::string version_folder_name(const SemanticVersion& version) {
    std::string name = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    if (!version.pre_release.empty())
        name += "-" + version.pre_release;
    if (!version.build.empty())
        name += "+" + version.build;
    return name;
}

// Works upward from the path: /p/versions/0.2.0/tavlo gives the folder /p/versions/0.2.0, then
// /p/versions, then the prefix /p. Only `current` is looked up on disk; it has to be a link but
// need not name this version.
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
                                           std::string_view package, const InstallOptions& options) {
    const fs::path versions(layout.versions);
    const std::string name = version_folder_name(version);
    const fs::path target = versions / name;
    const std::string link_text = "versions/" + name;
    // Checked before the lock, so a refusal changes nothing on disk. Going on would take the
    // folder away from under the running program.
    if (fs::path(layout.running_folder).filename() == name)
        return fail("version " + name + " is the one running; it is not installed over itself");
    auto stopped = [&](InstallStep step) { return options.stop_after && options.stop_after(step); };
    auto stop_text = [](InstallStep step) { return fail(std::string("the install stopped once ") + step_name(step)); };

    // Held until the function returns, on success and on each early exit.
    UniqueFd lock = TRY(lock_install(layout));
    // Has to follow the lock: another install's live staging folder has the same prefix and would
    // be deleted.
    remove_leftovers(layout);
    if (stopped(InstallStep::Locked))
        return stop_text(InstallStep::Locked);

    const std::string suffix = unique_suffix();
    // rename cannot move between file systems, so the folder is made beside its final place.
    const fs::path staging = versions / (".staging-" + suffix);
    if (::mkdir(staging.c_str(), 0755) != 0)
        return fail("cannot prepare the update in " + versions.string() + ": " + os_error_text(errno));
    if (stopped(InstallStep::Staged))
        return stop_text(InstallStep::Staged);
    // For failures once the staging folder exists. The stops return without it and leave their
    // remains to remove_leftovers in the next install.
    auto refuse = [&](Error error) -> Result<std::string> {
        remove_quietly(staging);
        return error;
    };

    if (auto unpacked = unpack_update_package(package, staging.string(), options.max_unpacked_bytes); !unpacked)
        return refuse(unpacked.release_error());
    if (stopped(InstallStep::Unpacked))
        return stop_text(InstallStep::Unpacked);
    struct stat executable {};
    // lstat looks at the entry itself, so a symbolic link named tavlo fails the regular-file test
    // even if it leads to an executable.
    if (::lstat((staging / kInstalledExecutableName).c_str(), &executable) != 0)
        return refuse(fail("the update package holds no executable named tavlo"));
    if (!S_ISREG(executable.st_mode) || !(executable.st_mode & S_IXUSR))
        return refuse(fail("the update package was refused: its tavlo is not an executable file"));
    if (stopped(InstallStep::Checked))
        return stop_text(InstallStep::Checked);

    // The unpacked files reach the disk before any name the app starts from leads to them.
    if (auto synced = sync_folder(versions.string(), true); !synced)
        return refuse(synced.release_error());
    if (stopped(InstallStep::Synced))
        return stop_text(InstallStep::Synced);

    // When this fails, `staging` still holds the new copy and not the old one, so `refuse` may
    // delete it.
    if (auto placed = put_in_place(layout, staging, target, link_text, suffix); !placed)
        return refuse(placed.release_error());
    if (stopped(InstallStep::PutInPlace))
        return stop_text(InstallStep::PutInPlace);
    remove_quietly(staging);  // the exchanged old copy, if there was one
    // Saves the new folder's name before `current` is made to use it. A failure returns with the
    // old link untouched and the new folder left in place.
    TRY(sync_folder(versions.string(), false));
    if (stopped(InstallStep::OldCopyRemoved))
        return stop_text(InstallStep::OldCopyRemoved);

    // The switch: a new link renamed over `current` (rename replaces it in one step).
    const fs::path link_tmp = fs::path(layout.prefix) / (".current-" + suffix);
    // The text is relative, so it resolves from the prefix. symlink cannot overwrite an existing
    // name, hence the temporary one.
    if (::symlink(link_text.c_str(), link_tmp.c_str()) != 0)
        return fail("cannot switch to the update: " + os_error_text(errno));
    if (stopped(InstallStep::LinkMade))
        return stop_text(InstallStep::LinkMade);
    if (::rename(link_tmp.c_str(), layout.current_link.c_str()) != 0) {
        int saved = errno;
        ::unlink(link_tmp.c_str());
        return fail("cannot switch to the update: " + os_error_text(saved));
    }
    (void)sync_folder(layout.prefix, false);
    if (stopped(InstallStep::Switched))
        return stop_text(InstallStep::Switched);
    return (target / kInstalledExecutableName).string();
}

// After an install `current` names the new version, so the old process gets the new executable
// here. If the link leads to no executable file, the running path is returned.
std::string restart_executable_for(const std::string& running_executable) {
    auto layout = install_layout_of(running_executable);
    if (!layout)
        return running_executable;
    fs::path next = fs::path(layout->current_link) / kInstalledExecutableName;
    return is_executable_file(next) ? next.string() : running_executable;
}

}  // namespace tavlo::platform
