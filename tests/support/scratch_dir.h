// A fresh working directory for a test that reads and writes files, with a configuration
// directory of its own ("config" in it, as XDG_CONFIG_HOME). While it lives it is the current
// directory; after it, the directory is gone and the current directory is the one before.
#pragma once

#include <filesystem>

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
