/*
 * Gives each test case its own temporary working directory. SetUp remembers the current directory,
 * creates a unique directory under the system's temporary path with mkdtemp and moves into it.
 * TearDown moves back before removing the directory, so later cases start where the run began. The
 * readers open files relative to that directory.
 */
#include "support/TempDirTest.h"

#include "testing/NumberText.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zelt_test {

void TempDirTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zelt-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    dir_ = buffer.data();
    std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    // Errors while removing are collected in ec and ignored, so cleanup never throws or fails a
    // case.
    std::filesystem::remove_all(dir_, ec);
}

std::string TempDirTest::ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> TempDirTest::ReadLines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(name));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

::testing::AssertionResult HoldsNumbersOnly(const std::filesystem::path& dir) {
    // Only regular files directly in the folder are checked. The first file with a non-numeric
    // field ends the check and is named in the failure.
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string field = NonFiniteField(text.str());
        if (!field.empty()) return ::testing::AssertionFailure() << file.path().filename() << " holds " << field;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zelt_test
