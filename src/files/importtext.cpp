// Reading an import's text a window at a time.
#include "files/importtext.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace files {

namespace {

// Few reads fill it, and it is small beside the tasks a file holds.
constexpr size_t firstWindow = 128 * 1024;

}  // namespace

ImportText::ImportText(std::string_view text, size_t room) : memory_(text), room_(room) {}

ImportText::ImportText(int fd, size_t window, size_t limit)
    : fd_(fd),
      firstWindow_(window > 0 ? window : firstWindow),
      room_(windowRoom),
      pipe_(::lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE),
      limit_(limit) {}

ImportText::~ImportText() {
    delete[] window_;
}

std::string_view ImportText::from(size_t at, size_t want) {
    if (fd_ < 0) return at < memory_.size() ? memory_.substr(at) : std::string_view();
    const bool inside = window_ != nullptr && at >= start_ && at <= start_ + size_;
    if (!inside || (start_ + size_ - at < want && !ended_)) readFrom(at, want);
    if (at < start_ || at > start_ + size_) return {};
    return {window_ + (at - start_), start_ + size_ - at};
}

void ImportText::readFrom(size_t at, size_t want) {
    if (window_ != nullptr && at >= start_ && at <= start_ + size_) {
        size_ = start_ + size_ - at;
        std::memmove(window_, window_ + (at - start_), size_);
    } else if (pipe_) {
        // A pipe cannot go back, and its readers never ask it to; what lies between the window
        // and `at` is read past.
        size_ = 0;
        if (at < piped_) failed_ = ended_ = true;
        while (piped_ < at && !ended_) {
            char skipped[4096];
            const ssize_t n = readMore(skipped, std::min(sizeof skipped, at - piped_));
            if (n <= 0) ended_ = true;
        }
    } else {
        size_ = 0;
        ended_ = false;
    }
    start_ = at;
    if (window_ == nullptr || want > capacity_) {
        const size_t capacity = std::max({want, capacity_ * 2, firstWindow_});
        char* bigger = new (std::nothrow) char[capacity + windowRoom];
        if (bigger == nullptr) {
            failed_ = ended_ = true;
            return;
        }
        std::memset(bigger + capacity, ' ', windowRoom);
        if (size_ > 0) std::memcpy(bigger, window_, size_);
        delete[] window_;
        window_ = bigger;
        capacity_ = capacity;
    }
    while (size_ < capacity_ && !ended_) {
        const ssize_t n = readMore(window_ + size_, capacity_ - size_);
        if (n <= 0) {
            ended_ = true;
            break;
        }
        size_ += size_t(n);
    }
}

// The next bytes: of a file at the window's end, of a pipe where it stands. Nothing at the end
// of the text or after a failure, which is noted.
ssize_t ImportText::readMore(char* into, size_t size) {
    for (;;) {
        const ssize_t n =
            pipe_ ? ::read(fd_, into, size) : ::pread(fd_, into, size, off_t(start_ + size_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed_ = true;
        if (n <= 0 || !pipe_) return n;
        piped_ += size_t(n);
        if (limit_ > 0 && piped_ > limit_) {
            failed_ = tooLarge_ = true;
            return 0;
        }
        return n;
    }
}

}  // namespace files
