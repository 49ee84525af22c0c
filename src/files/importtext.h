// The text of an import as its readers see it: a file or a pipe read a window at a time, so that
// a large input is never held whole, or a text already in memory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

class ImportText {
  public:
    // A text in memory, read where it is; `room` bytes after its end may be read too.
    explicit ImportText(std::string_view text, size_t room = 0);
    // A file or a pipe, read through a window that grows only for a value longer than it (tests
    // make it small); the descriptor stays the caller's. A pipe is read front to back, the
    // window sliding along, and more than `limit` bytes of it (when not 0) end it as too large.
    explicit ImportText(int fd, size_t window = 0, size_t limit = 0);
    ~ImportText();
    ImportText(const ImportText&) = delete;
    ImportText& operator=(const ImportText&) = delete;

    // The text from offset `at` on, as much as is at hand and at least `want` bytes unless the
    // text ends first: shorter than `want` only at its end. It holds until the next call, which
    // may drop what lies before its `at`.
    std::string_view from(size_t at, size_t want);
    // How many bytes after the end of the view the last call gave may be read too.
    size_t room() const { return room_; }
    // A read of the file failed, or the pipe went past its limit; the text ended there.
    bool failed() const { return failed_; }
    bool tooLarge() const { return tooLarge_; }

    // The room a window always has after its end.
    static constexpr size_t windowRoom = 64;

  private:
    void readFrom(size_t at, size_t want);
    ssize_t readMore(char* into, size_t size);

    std::string_view memory_;
    std::string whole_;  // a file that could not be read at an offset
    int fd_ = -1;
    char* window_ = nullptr;
    size_t firstWindow_ = 0;
    size_t capacity_ = 0;  // of the window, its room after the end not counted
    size_t start_ = 0;     // the offset in the file of the window's first byte
    size_t size_ = 0;      // bytes held
    bool ended_ = false;   // the window reaches the end of the file
    size_t room_ = 0;
    bool failed_ = false;
    bool pipe_ = false;     // read in order, never at an offset
    size_t piped_ = 0;      // bytes of the pipe read so far
    size_t limit_ = 0;
    bool tooLarge_ = false;
};

}  // namespace files
