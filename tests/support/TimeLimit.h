#pragma once
// Running a piece of a test under a time limit, so that a call that never
// returns fails its own case instead of holding up the whole run.
//
// RunWithTimeLimit runs the body in a forked copy of the test process; what it
// returns (a verdict, empty when all is well) comes back through a pipe. When
// the limit passes first, the copy is killed.
//
// A window test cannot run in a forked copy: the copy has none of the
// threads the Qt program had started, and once Qt has drawn it can wait for
// them for ever. It guards the piece instead: HangGuard ends the test program
// with a failure when the piece has not returned within the limit.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zelt_test {

// The limit for a piece that must return. Only a hang reaches it: a piece that
// returns ends its wait at once, so the limit costs a passing run nothing. It
// lies far above what any piece takes on a loaded machine under the
// sanitizers (CI may run every case at once on two cores), and below the
// per-case limit of CTest, so that a hang still fails its own case.
inline constexpr std::chrono::seconds kHangLimit{240};

struct LimitedRun {
    enum class End { Returned, TimedOut, Died };
    End end = End::Died;
    std::string verdict;  // what the body returned, when it returned
};

LimitedRun RunWithTimeLimit(const std::function<std::string()>& body, std::chrono::milliseconds limit);

// Guards the scope it lives in: when the scope has not ended within the
// limit, the program says `what` did not return and ends with a failure.
class HangGuard {
public:
    HangGuard(std::string what, std::chrono::milliseconds limit);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

}  // namespace zelt_test
