// The file layer: the table of system calls, buffered input and output over it, and the save
// that writes a new file and renames it over the old one.
#include "files/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace files {

namespace {

constexpr size_t defaultBufferSize = 64 * 1024;

int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int systemRename(const char* from, const char* to) {
    return std::rename(from, to);
}

const FileOps systemOps = {systemOpen, ::read, ::write, ::fsync, ::close, systemRename};
FileOps ops = systemOps;
size_t bufferSize = defaultBufferSize;
unsigned temporaryCounter = 0;

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rename is only durable once the directory that holds the name is on disk too. A failure
// here cannot be undone and leaves a complete file in place, so it is not reported.
void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A kept file keeps its mode and, where the system allows it, its owner and group.
void keepPermissions(int fd, const std::string& target) {
    struct stat old;
    if (::stat(target.c_str(), &old) != 0) return;
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the group may be ours to keep; a new owner is not.
        if (::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        }
    }
}

}  // namespace

FileOps& fileOps() {
    return ops;
}

const FileOps& systemFileOps() {
    return systemOps;
}

void setBufferSize(size_t bytes) {
    bufferSize = bytes == 0 ? defaultBufferSize : bytes;
}

Input::Input(int fd) : fd_(fd) {
    capacity_ = bufferSize;
    buffer_ = new uint8_t[capacity_];
    next_ = end_ = buffer_;
}

Input::Input(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}

Input::~Input() {
    delete[] buffer_;
}

bool Input::refill() {
    if (fd_ < 0 || failed_) return false;
    for (;;) {
        ssize_t got = ops.read(fd_, buffer_, capacity_);
        if (got > 0) {
            next_ = buffer_;
            end_ = buffer_ + got;
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed_ = true;
        return false;
    }
}

bool Input::take(void* out, size_t n) {
    auto* to = static_cast<uint8_t*>(out);
    while (n > 0) {
        if (next_ == end_ && !refill()) return false;
        size_t part = std::min(n, size_t(end_ - next_));
        std::memcpy(to, next_, part);
        next_ += part;
        to += part;
        n -= part;
    }
    return true;
}

bool Input::takeU16(uint16_t& value) {
    uint8_t bytes[2];
    if (!take(bytes, 2)) return false;
    value = uint16_t(bytes[0] | bytes[1] << 8);
    return true;
}

Output::Output(int fd) : fd_(fd) {
    capacity_ = bufferSize;
    buffer_ = new uint8_t[capacity_];
}

Output::Output(std::string& memory) : memory_(&memory) {}

Output::~Output() {
    delete[] buffer_;
}

void Output::put(const void* data, size_t n) {
    if (!ok_) return;
    const auto* from = static_cast<const uint8_t*>(data);
    if (memory_) {
        memory_->append(reinterpret_cast<const char*>(from), n);
        return;
    }
    while (n > 0) {
        if (used_ == capacity_ && !flush()) return;
        size_t part = std::min(n, capacity_ - used_);
        std::memcpy(buffer_ + used_, from, part);
        used_ += part;
        from += part;
        n -= part;
    }
}

void Output::putU16(uint16_t value) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    put(bytes, 2);
}

bool Output::flush() {
    if (!ok_ || memory_) return ok_;
    size_t done = 0;
    while (done < used_) {
        ssize_t wrote = ops.write(fd_, buffer_ + done, used_ - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            ok_ = false;
            return false;
        }
        done += size_t(wrote);
    }
    used_ = 0;
    return true;
}

FileIdentity identityOf(const std::string& path) {
    FileIdentity identity;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return identity;
    identity.exists = true;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return identity;
}

std::string resolvedTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target = real;
    std::free(real);
    return target;
}

PendingSave::~PendingSave() {
    abandonSave(*this);
}

bool beginSave(const std::string& path, PendingSave& save) {
    save.target = resolvedTarget(path);
    // A device, a pipe or a directory is never renamed over: a save to /dev/full would replace
    // the device with a plain file.
    struct stat st;
    if (::stat(save.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::string directory = directoryOf(save.target);
    std::string base = baseName(save.target);
    // A hidden name beside the target, so that the rename stays within one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", long(::getpid()), ++temporaryCounter);
        save.temporary = directory + "/." + base + suffix;
        save.fd = ops.open(save.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (save.fd >= 0) {
            keepPermissions(save.fd, save.target);
            return true;
        }
        if (errno != EEXIST) break;
    }
    save.temporary.clear();
    return false;
}

bool finishSave(PendingSave& save) {
    if (ops.fsync(save.fd) != 0) {
        abandonSave(save);
        return false;
    }
    int fd = save.fd;
    save.fd = -1;
    if (ops.close(fd) != 0 || ops.rename(save.temporary.c_str(), save.target.c_str()) != 0) {
        abandonSave(save);
        return false;
    }
    save.temporary.clear();
    syncDirectory(directoryOf(save.target));
    return true;
}

void abandonSave(PendingSave& save) {
    if (save.fd >= 0) ::close(save.fd);
    save.fd = -1;
    if (!save.temporary.empty()) ::unlink(save.temporary.c_str());
    save.temporary.clear();
}

}  // namespace files
