// The file layer under the task file and the settings files: the system calls it makes, behind
// one table that tests replace to make any call fail, buffered input and output over them, and
// the save that never destroys the file it replaces.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

// Every system call the file layer makes on the way to or from a file. Tests swap entries.
struct FileOps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* out, size_t n);
    ssize_t (*write)(int fd, const void* data, size_t n);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

FileOps& fileOps();
// The system calls themselves, for tests that put them back.
const FileOps& systemFileOps();
// The size of the buffer a file is written and read through; tests make it small so that a
// short file takes many calls. 0 restores the default.
void setBufferSize(size_t bytes);

// Reads bytes from a file descriptor through the buffer, or from bytes in memory.
class Input {
  public:
    explicit Input(int fd);
    Input(const uint8_t* data, size_t size);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Copies exactly n bytes; false at the end of the data or on a read error.
    bool take(void* out, size_t n);
    bool take(uint8_t& byte) { return take(&byte, 1); }
    bool takeU16(uint16_t& value);
    // The next n bytes in one piece, in the buffer, taken: valid until the next call. Null when
    // fewer are left or they do not fit the buffer; nothing is taken then, and take() may still
    // copy what there is.
    const uint8_t* view(size_t n) {
        if (size_t(end_ - next_) < n) return viewAfterFill(n);
        const uint8_t* bytes = next_;
        next_ += n;
        return bytes;
    }
    // A read failed (as against the data ending).
    bool failed() const { return failed_; }

  private:
    bool refill();
    bool fill(size_t n);
    const uint8_t* viewAfterFill(size_t n);

    int fd_ = -1;
    uint8_t* buffer_ = nullptr;
    size_t capacity_ = 0;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    bool failed_ = false;
};

// Writes bytes to a file descriptor through the buffer, or appends them to a text in memory.
// After the first failure nothing more is written and ok() stays false.
class Output {
  public:
    explicit Output(int fd);
    explicit Output(std::string& memory);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(const void* data, size_t n);
    // Room for n bytes in one piece, written in place and counted as put; null when they cannot
    // be had so (n larger than the buffer, or the output failed): the caller puts them instead.
    uint8_t* reserve(size_t n);
    void putU8(uint8_t value) { put(&value, 1); }
    void putU16(uint16_t value);
    bool flush();
    bool ok() const { return ok_; }

  private:
    int fd_ = -1;
    std::string* memory_ = nullptr;
    uint8_t* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t used_ = 0;
    bool ok_ = true;
};

// What a file on disk is: enough to tell that something else has replaced or changed it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const std::string& path);

// The file a path names once symbolic links are followed, so that a save replaces the file and
// not the link; the path itself when it names nothing yet.
std::string resolvedTarget(const std::string& path);

// Writes a file whole or not at all: the body writes into a new file beside the old one, which
// is flushed, synced and renamed over the old one. The old file's permissions are kept. When
// anything fails the new file is removed and the old one stays as it was. The body returns false
// to give up. modeFrom as for beginSave.
template <class Body>
bool saveAtomically(const std::string& path, Body&& body, const std::string& modeFrom = {});

// The pieces saveAtomically is made of. A save that is neither finished nor abandoned when it
// goes out of scope (an exception on the way) is abandoned then.
struct PendingSave {
    std::string target;
    std::string temporary;
    int fd = -1;

    PendingSave() = default;
    ~PendingSave();
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;
};
// The new file is made with the mode it will keep: the target's, or, with modeFrom, the mode of
// that file (0600 when it does not exist), so that a copy of a private file is private too.
bool beginSave(const std::string& path, PendingSave& save, const std::string& modeFrom = {});
bool finishSave(PendingSave& save);  // sync, close, rename over the target
void abandonSave(PendingSave& save);

// Removes the hidden files that saves of path left behind (".NAME.pid.n.tmp") when the process
// that made them is gone: a save ended by a kill or a crash leaves its task data there.
void removeStaleTemporaries(const std::string& path);

template <class Body>
bool saveAtomically(const std::string& path, Body&& body, const std::string& modeFrom) {
    PendingSave save;
    if (!beginSave(path, save, modeFrom)) return false;
    bool written;
    {
        Output out(save.fd);
        written = body(out) && out.flush();
    }
    if (!written) {
        abandonSave(save);
        return false;
    }
    return finishSave(save);
}

}  // namespace files
