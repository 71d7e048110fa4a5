/*
 * RunWithTimeLimit forks. The child runs the body, writes its verdict into a pipe and exits with
 * status 0, while the parent reads until end of file or the deadline. At the deadline the child is
 * killed and reaped, and the run is TimedOut with an empty verdict. Otherwise the exit status
 * decides between Returned and Died, so a body that crashes ends as Died. HangGuard starts a
 * watcher thread that waits on a condition variable until the destructor sets done_. If the limit
 * passes first, it prints a message and ends the whole program.
 */
#include "support/TimeLimit.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zelt_test {

LimitedRun RunWithTimeLimit(const std::function<std::string()>& body, std::chrono::milliseconds limit) {
    int channel[2];
    // Without a pipe nothing runs: the default record, Died with an empty verdict, is returned.
    if (pipe(channel) != 0) return {};
    std::fflush(nullptr);  // the copy must not write the parent's buffered output again
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return {};
    }
    if (child == 0) {
        close(channel[0]);
        std::string verdict;
        try {
            verdict = body();
        } catch (...) {
            verdict = "an exception left the body";
        }
        const char* p = verdict.data();
        std::size_t left = verdict.size();
        while (left > 0) {
            const ssize_t n = write(channel[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // _exit skips the copied process's exit handlers and static destructors, so the parent's
        // state is not torn down twice.
        _exit(0);
    }
    close(channel[1]);

    LimitedRun run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool open = true;
    while (open) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{channel[0], POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        // An interrupted poll retries, with the time left computed again.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n <= 0) {
            open = false;  // the copy has closed its end: it is ending
        } else {
            run.verdict.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(channel[0]);
    // Still open means the deadline came before the child closed its end.
    if (open) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        run.end = LimitedRun::End::TimedOut;
        run.verdict.clear();
        return run;
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.end = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? LimitedRun::End::Returned : LimitedRun::End::Died;
    return run;
}

HangGuard::HangGuard(std::string what, std::chrono::milliseconds limit)
    : watch_([this, what = std::move(what), limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate covers spurious wakeups, and also a done_ that was set before the wait
          // began.
          if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
          std::fprintf(stderr, "%s: did not return within %lld ms\n", what.c_str(),
                       static_cast<long long>(limit.count()));
          std::fflush(stderr);
          // _Exit ends the program at once, without running destructors that could block on the
          // piece that hung.
          std::_Exit(EXIT_FAILURE);
      }) {}

HangGuard::~HangGuard() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    ended_.notify_one();
    watch_.join();
}

}  // namespace zelt_test
