#pragma once
// Runs each test case in a fresh temporary working directory, so diagnostic
// files written under fixed names never collide and never land in the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zelt_test {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Path of a file in the temporary directory.
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    // Whole contents of a file in the temporary directory ("" when missing).
    std::string ReadFile(const std::string& name) const;
    // Its lines, without their line breaks.
    std::vector<std::string> ReadLines(const std::string& name) const;
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    std::filesystem::path dir_;

private:
    std::filesystem::path previous_;
};

// No file of the folder holds a field that is no number ("nan", "inf" and
// their kin); a failure names the file and the field.
::testing::AssertionResult HoldsNumbersOnly(const std::filesystem::path& dir);

}  // namespace zelt_test
