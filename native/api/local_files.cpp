#include "api/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/crypto.h"

namespace tavlo {

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now (and takes `fd` instead); close errors matter after writes, since delayed write-back
    // failures surface there.
    int reset(int fd = -1) {
        int rc = 0;
        if (m_fd >= 0)
            rc = ::close(m_fd);
        m_fd = fd;
        return rc;
    }

private:
    int m_fd;
};

Error os_failure(int error_number) { return fail(os_error_text(error_number)); }

std::string parent_folder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Result<void> write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return os_failure(errno);
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

}  // namespace

std::string os_error_text(int error_number) {
    char buffer[256] = {};
    // GNU strerror_r returns the message, which may or may not live in `buffer`.
    const char* message = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

Result<std::string> read_regular_file(const std::string& path, uint64_t max_bytes) {
    // O_NONBLOCK keeps open() of a FIFO without a writer from waiting forever; regular files ignore it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        return os_failure(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return os_failure(errno);
    if (S_ISDIR(info.st_mode))
        return os_failure(EISDIR);
    if (!S_ISREG(info.st_mode))
        return fail("not a regular file");
    if (static_cast<uint64_t>(info.st_size) > max_bytes)
        return fail("the file is larger than the upload limit of " + std::to_string(max_bytes >> 20) + " MiB");

    std::string bytes;
    try {
        bytes.reserve(static_cast<size_t>(info.st_size));
        char chunk[64 * 1024];
        for (;;) {
            ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return os_failure(errno);
            }
            if (count == 0)
                break;
            // The file may grow while it is read; the limit holds for what is actually read.
            if (bytes.size() + static_cast<size_t>(count) > max_bytes)
                return fail("the file is larger than the upload limit of " + std::to_string(max_bytes >> 20) +
                            " MiB");
            bytes.append(chunk, static_cast<size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to hold the file");
    }
    return bytes;
}

Result<void> write_file_replacing(const std::string& path, std::string_view content) {
    const std::string folder = parent_folder(path);
    const std::string name = base_name(path);  // shortened below so the temporary name stays legal

    // An existing regular file keeps its mode, as it would if it were overwritten in place.
    mode_t mode = 0666;  // the umask applies, as for any new file
    bool keep_mode = false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
        keep_mode = true;
    }

    std::string temp_path;
    FileDescriptor fd(-1);
    for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
        temp_path = folder + "/." + name.substr(0, 200) + "." + hex_encode(random_bytes(6)) + ".tmp";
        int opened = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (opened < 0 && errno == EEXIST)
            continue;
        if (opened < 0)
            return os_failure(errno);
        fd.reset(opened);
    }
    if (!fd.valid())
        return os_failure(EEXIST);

    // Any failure from here on removes the temporary file; the target was never touched.
    auto discard = [&](Error error) -> Result<void> {
        fd.reset();
        ::unlink(temp_path.c_str());
        return error;
    };
    if (auto written = write_all(fd.get(), content); !written.ok())
        return discard(written.release_error());
    if (keep_mode && ::fchmod(fd.get(), mode) != 0)
        return discard(os_failure(errno));
    if (::fsync(fd.get()) != 0)
        return discard(os_failure(errno));
    if (fd.reset() != 0)
        return discard(os_failure(errno));
    if (::rename(temp_path.c_str(), path.c_str()) != 0)
        return discard(os_failure(errno));
    return {};
}

}  // namespace tavlo
