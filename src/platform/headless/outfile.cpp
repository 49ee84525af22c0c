// The files a headless run leaves behind (dump, screenshot), written whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/headless/headless.h"

namespace platform {

namespace {

// Writes all of `bytes`; 0, or the errno of the first failure.
int writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// A device or a pipe (/dev/stdout, a FIFO) is written as it is: there is nothing to rename.
int writeDirectly(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes);
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string writeWholeFile(const std::string& path, const std::string& bytes) {
    struct stat st {};
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        int error = writeDirectly(path, bytes);
        return error ? std::strerror(error) : "";
    }
    // A temporary file beside the target, renamed over it once complete: a full disk or a
    // failing write never leaves a cut-off file in its place.
    std::string temporary = directoryOf(path) + "/.quillon-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
    int error = writeAll(fd, bytes);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error ? std::strerror(error) : "";
}

}  // namespace platform
