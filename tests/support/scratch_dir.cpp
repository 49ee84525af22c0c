// Working directories of tests.
#include "support/scratch_dir.h"

#include <cstdlib>

#include "support/screen_harness.h"

ScratchDirectory::ScratchDirectory()
    : path_(makeTempDir()), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path_);
    setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
}

// A test may have taken the owner's rights away to make writes fail.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}
