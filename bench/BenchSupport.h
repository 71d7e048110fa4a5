#pragma once
// What the benchmarks share.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zelt_bench {

// The engine writes its diagnostic files into the working directory: the
// benchmark program runs in a temporary one, removed at the end (the one
// object is in BenchSupport.cpp).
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
    RunInTemporaryDirectory(const RunInTemporaryDirectory&) = delete;
    RunInTemporaryDirectory& operator=(const RunInTemporaryDirectory&) = delete;
    std::filesystem::path previous, dir;
};

}  // namespace zelt_bench
