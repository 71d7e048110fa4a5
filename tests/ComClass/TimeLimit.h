#pragma once
// Running a piece of a test under a time limit, so that a call that never
// returns fails its own case instead of holding up the whole run.
//
// The body runs in a forked copy of the test process; what it returns (a
// verdict, empty when all is well) comes back through a pipe. When the limit
// passes first, the copy is killed.
#include <chrono>
#include <functional>
#include <string>

namespace zelt_test {

struct LimitedRun {
    enum class End { Returned, TimedOut, Died };
    End end = End::Died;
    std::string verdict;  // what the body returned, when it returned
};

LimitedRun RunWithTimeLimit(const std::function<std::string()>& body, std::chrono::milliseconds limit);

}  // namespace zelt_test
