#include "platform/linux/update_package_unpack.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <linux/openat2.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "api/local_files.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/unique_fd.h"

namespace tavlo::platform {

namespace fs = std::filesystem;

namespace {

const char* tar_program() { return ::access("/usr/bin/tar", X_OK) == 0 ? "/usr/bin/tar" : "/bin/tar"; }

std::string size_text(uint64_t bytes) {
    constexpr uint64_t kMiB = 1024 * 1024;
    if (bytes % (1024 * kMiB) == 0)
        return std::to_string(bytes / (1024 * kMiB)) + " GiB";
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Sends all of `data` to tar; false once tar no longer reads (it ended or failed).
bool send_all(int socket, const char* data, size_t size) {
    while (size > 0) {
        ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

struct Tar {
    pid_t pid = 0;
    UniqueFd input;   // our end of tar's standard input
    UniqueFd errors;  // tar's error output, read once it ended
};

// Starts tar reading a plain archive from a socket into `folder`. No shell, no inherited
// environment: only the options written here decide where members go. Without --absolute-names tar
// strips leading "/", skips members with "..", and creates links that point out of the folder only
// after every member is written, so nothing is written through them.
Result<Tar> start_tar(const std::string& folder) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return fail("cannot unpack the update: " + os_error_text(errno));
    Tar tar;
    tar.input = UniqueFd(ends[0]);
    UniqueFd tar_end(ends[1]);
    tar.errors = UniqueFd(::memfd_create("tar-errors", MFD_CLOEXEC));
    if (!tar.errors)
        return fail("cannot unpack the update: " + os_error_text(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tar_end.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, tar.errors.get(), STDERR_FILENO);
    const std::string program = tar_program();
    const std::string directory = "--directory=" + folder;
    const char* argv[] = {program.c_str(),     "--extract",           "--file=-",           directory.c_str(),
                          "--no-same-owner",   "--no-same-permissions", "--no-overwrite-dir", nullptr};
    const char* envp[] = {"PATH=/usr/bin:/bin", "LC_ALL=C", nullptr};
    int spawned = ::posix_spawn(&tar.pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv),
                                const_cast<char**>(envp));
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail("cannot unpack the update: " + program + ": " + os_error_text(spawned));
    return tar;
}

// Waits for tar to end and answers its wait status.
int wait_for_tar(const Tar& tar) {
    int status = 0;
    while (::waitpid(tar.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Waits for tar; its complaint (the first lines of its error output) becomes the error text.
Result<void> finish_tar(Tar& tar) {
    int status = wait_for_tar(tar);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string complaint(2048, '\0');
    ssize_t n = ::pread(tar.errors.get(), complaint.data(), complaint.size(), 0);
    complaint.resize(n > 0 ? static_cast<size_t>(n) : 0);
    while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == ' '))
        complaint.pop_back();
    return fail("the update package could not be unpacked" + (complaint.empty() ? "" : ": " + complaint));
}

// Inflates the gzip package into tar's input, at most `max_bytes` of it. tar may stop reading early
// (at the archive's end, or on an error it then reports), which ends the feed without an error here.
Result<void> feed_tar(std::string_view package, int tar_input, uint64_t max_bytes) {
    GObjectPtr<GZlibDecompressor> decompressor(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
    GConverter* converter = G_CONVERTER(decompressor.get());
    std::string chunk(64 * 1024, '\0');
    size_t offset = 0;
    uint64_t total = 0;
    for (;;) {
        gsize read = 0, written = 0;
        GError* raw_error = nullptr;
        GConverterResult result = g_converter_convert(converter, package.data() + offset, package.size() - offset,
                                                      chunk.data(), chunk.size(), G_CONVERTER_INPUT_AT_END, &read,
                                                      &written, &raw_error);
        GErrorPtr error(raw_error);
        if (result == G_CONVERTER_ERROR)
            return fail(std::string("the update package could not be unpacked: ") + error->message);
        offset += read;
        total += written;
        if (total > max_bytes)
            return fail("the update package unpacks to more than " + size_text(max_bytes));
        if (!send_all(tar_input, chunk.data(), written) || result == G_CONVERTER_FINISHED)
            return {};
        if (read == 0 && written == 0)
            return fail("the update package could not be unpacked: the compressed data ends too early");
    }
}

// Where a link inside `root` leads, resolved by the kernel without ever leaving `root` (absolute
// targets and ".." past the top fail).
bool link_stays_inside(int root, const std::string& relative) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd < 0 && errno != EAGAIN)  // EAGAIN: a rename elsewhere raced the check of ".."; ask again
            return false;
    }
    if (fd < 0)
        return false;
    ::close(static_cast<int>(fd));
    return true;
}

// Every entry, not following links: files with exactly one name, folders, and relative links that
// resolve inside the folder. Anything else could reach or alias something outside it.
Result<void> check_entries(const std::string& folder) {
    UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root)
        return fail("cannot check the unpacked update: " + os_error_text(errno));
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string relative = it->path().lexically_relative(folder).string();
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0)
            return fail("cannot check the unpacked update: " + relative + ": " + os_error_text(errno));
        if (S_ISDIR(info.st_mode))
            continue;
        if (S_ISREG(info.st_mode)) {
            if (info.st_nlink != 1)
                return fail("the update package was refused: " + relative + " is a file with more than one name");
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!link_stays_inside(root.get(), relative))
                return fail("the update package was refused: the link " + relative + " leads outside the package");
            continue;
        }
        return fail("the update package was refused: " + relative + " is neither a file, a folder nor a link");
    }
    if (error)
        return fail("cannot check the unpacked update: " + error.message());
    return {};
}

}  // namespace

Result<void> unpack_update_package(std::string_view package, const std::string& folder, uint64_t max_unpacked_bytes) {
    Tar tar = TRY(start_tar(folder));
    auto fed = feed_tar(package, tar.input.get(), max_unpacked_bytes);
    tar.input.reset();  // the end of the stream
    if (!fed) {
        // Past the cap or not gzip: tar must not write on, whatever it holds.
        ::kill(tar.pid, SIGKILL);
        wait_for_tar(tar);
        return fed;
    }
    TRY(finish_tar(tar));
    return check_entries(folder);
}

}  // namespace tavlo::platform
