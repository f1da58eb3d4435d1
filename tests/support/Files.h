#pragma once
// Files for tests: a temporary directory of a test's own, whole-file reads
// and writes, and per-test paths (tests run side by side, so every file
// carries its test's name).

#include <string>

namespace uw::testing {

// A fresh directory under the system's temporary one, removed with all it
// holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The whole file, bytes as they are; empty when it cannot be read.
std::string read_file(const std::string& path);
// Replaces the file with exactly `bytes`.
void write_file(const std::string& path, const std::string& bytes);
// A path in the test temporary directory named after the running test, the
// process and `name`, so that tests running side by side never share a file.
std::string test_path(const std::string& name);

}  // namespace uw::testing
