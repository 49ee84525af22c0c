// A fresh working directory for a test that reads and writes files, with a configuration
// directory of its own ("config" in it, as XDG_CONFIG_HOME). While it lives it is the current
// directory; after it, the directory is gone and the current directory is the one before.
#pragma once

#include <filesystem>
#include <string>

class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_, previous_;
};

// The whole of a file as bytes; empty when there is none.
std::string readFile(const std::filesystem::path& path);
// The bytes as the whole of the file; a failure fails the test.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
