// The file layer: the table of system calls, buffered input and output over it, and the save
// that writes a new file and renames it over the old one.
#include "files/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

// Files are written and read in pieces of this size: a long list in a few dozen calls.
constexpr size_t defaultBufferSize = 256 * 1024;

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

// The mode a new file is made with, and the file whose owner and group it keeps (empty: none).
struct Permissions {
    mode_t mode = 0666;
    std::string keptFrom;
};

Permissions permissionsFor(const std::string& target, const std::string& modeFrom) {
    Permissions p;
    const std::string& source = modeFrom.empty() ? target : modeFrom;
    struct stat old;
    if (::stat(source.c_str(), &old) == 0) {
        p.mode = old.st_mode & 07777;
        p.keptFrom = source;
    } else if (!modeFrom.empty()) {
        p.mode = 0600;
    }
    return p;
}

// A kept file keeps its mode, which the umask may have narrowed at the open, and, where the
// system allows it, its owner and group.
void keepPermissions(int fd, const Permissions& p) {
    struct stat old;
    if (p.keptFrom.empty() || ::stat(p.keptFrom.c_str(), &old) != 0) return;
    ::fchmod(fd, p.mode);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the group may be ours to keep; a new owner is not.
        if (::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        }
    }
}

// ".NAME.pid.n.tmp" of a save of NAME: the pid, or 0 when the name is not one of them.
long temporaryPid(const std::string& entry, const std::string& base) {
    const std::string lead = "." + base + ".";
    const std::string tail = ".tmp";
    if (entry.size() <= lead.size() + tail.size() || entry.compare(0, lead.size(), lead) != 0 ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string middle = entry.substr(lead.size(), entry.size() - lead.size() - tail.size());
    const size_t point = middle.find('.');
    if (point == 0 || point == std::string::npos || point + 1 == middle.size()) return 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        if (i != point && (middle[i] < '0' || middle[i] > '9')) return 0;
    }
    if (point > 9) return 0;
    return std::strtol(middle.c_str(), nullptr, 10);
}

bool processGone(long pid) {
    return pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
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

// Reads on behind the bytes not taken yet, moved to the front, until n of them are there.
bool Input::fill(size_t n) {
    if (fd_ < 0 || failed_ || n > capacity_) return false;
    const size_t left = size_t(end_ - next_);
    std::memmove(buffer_, next_, left);
    next_ = buffer_;
    end_ = buffer_ + left;
    while (size_t(end_ - next_) < n) {
        const size_t held = size_t(end_ - buffer_);
        ssize_t got = ops.read(fd_, buffer_ + held, capacity_ - held);
        if (got > 0) {
            end_ += got;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed_ = true;
        return false;
    }
    return true;
}

const uint8_t* Input::viewAfterFill(size_t n) {
    if (!fill(n)) return nullptr;
    const uint8_t* bytes = next_;
    next_ += n;
    return bytes;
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

uint8_t* Output::reserve(size_t n) {
    if (!ok_) return nullptr;
    if (memory_) {
        const size_t used = memory_->size();
        memory_->resize(used + n);
        return reinterpret_cast<uint8_t*>(memory_->data() + used);
    }
    if (n > capacity_) return nullptr;
    if (capacity_ - used_ < n && !flush()) return nullptr;
    uint8_t* room = buffer_ + used_;
    used_ += n;
    return room;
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

bool beginSave(const std::string& path, PendingSave& save, const std::string& modeFrom) {
    save.target = resolvedTarget(path);
    // A device, a pipe or a directory is never renamed over: a save to /dev/full would replace
    // the device with a plain file.
    struct stat st;
    if (::stat(save.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    removeStaleTemporaries(save.target);
    const Permissions permissions = permissionsFor(save.target, modeFrom);
    std::string directory = directoryOf(save.target);
    std::string base = baseName(save.target);
    // A hidden name beside the target, so that the rename stays within one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", long(::getpid()), ++temporaryCounter);
        save.temporary = directory + "/." + base + suffix;
        save.fd = ops.open(save.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           permissions.mode);
        if (save.fd >= 0) {
            keepPermissions(save.fd, permissions);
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

void removeStaleTemporaries(const std::string& path) {
    const std::string directory = directoryOf(path);
    const std::string base = baseName(path);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const long pid = temporaryPid(name, base);
        if (pid <= 0 || !processGone(pid)) continue;
        // Only a plain file of this user's is taken away, never what a link points to.
        const std::string full = directory + "/" + name;
        struct stat st;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(full.c_str());
    }
    ::closedir(dir);
}

}  // namespace files
