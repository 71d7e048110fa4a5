#pragma once
// What the engine's benchmarks share: a temporary working directory for the
// diagnostic files the engine writes under fixed names (made once for the
// whole run and removed at its end), and the sounding a new main window
// starts with, the engine tests' own.
#include "tests/engine/DefaultSounding.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zelt_bench {

struct RunInTemporaryDirectory {
    RunInTemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        previous = std::filesystem::current_path();
        dir = pattern;
        std::filesystem::current_path(dir);
    }
    ~RunInTemporaryDirectory() {
        if (dir.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path previous, dir;
};
inline RunInTemporaryDirectory runInTemporaryDirectory;

using zelt_test::DefaultSounding;

}  // namespace zelt_bench
