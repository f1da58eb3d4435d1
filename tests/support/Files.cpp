/*
 * Gives tests scratch directories, whole-file reads and writes, and file paths that do not collide
 * between tests.
 */
#include "support/Files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace uw::testing {

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so it needs this writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "uw-test-XXXXXX").string();
    const char* made = ::mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary directory from " << tmpl;
    path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
    // The error code overload reports failures here instead of throwing, which would end the
    // program inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string test_path(const std::string& name) {
    // This is null outside a running test, so call test_path() only from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process too: several checkouts may run the same test at once.
    return ::testing::TempDir() + test->test_suite_name() + "." + test->name() + "_" +
           std::to_string(::getpid()) + "_" + name;
}

}  // namespace uw::testing
