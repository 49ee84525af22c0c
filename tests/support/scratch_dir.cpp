// Working directories of tests.
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/screen_harness.h"

// The constructor makes a temporary directory and notes the current one before moving into it; the
// destructor goes back there and deletes the tree, and two helpers read and write whole files as
// bytes.
ScratchDirectory::ScratchDirectory()
    : path_(makeTempDir()), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path_);
    setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
}

// A test may have taken the owner's rights away to make writes fail.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // Removing the entries needs write and search rights on the directory, so these are restored
    // first. Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}
