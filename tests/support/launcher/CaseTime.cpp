// Runs the command of one test case and, when it has ended, prints the
// processor time it took: the user and system time of the program and of every
// process it started and waited for (ls_svd, for the driver's tests). ctest
// keeps the line in its log (Testing/Temporary/LastTest.log) beside the time
// on the clock, which waits for whatever else the machine does;
// scripts/slow-tests.sh judges the slow label by it.
//
//   zelt_case_time program [argument ...]
//
// Ends as the program ended: with its exit status, or by the same signal. A
// listing of the cases (--gtest_list_tests, when ctest discovers them) is not
// a case: the program runs in its place, and nothing is added to what it
// prints.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelt_case_time program [argument ...]\n");
        return 2;
    }
    bool listing = false;
    for (int i = 2; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (listing) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "zelt_case_time: cannot run %s: %s\n", argv[1], std::strerror(errno));
        return 127;
    }

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "zelt_case_time: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 127;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "zelt_case_time: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "zelt_case_time: lost %s: %s\n", argv[1], std::strerror(errno));
            return 127;
        }
    }
    const double user = Seconds(usage.ru_utime), system = Seconds(usage.ru_stime);
    std::printf("\nProcessor time = %.3f sec (user %.3f, system %.3f)\n", user + system, user, system);
    std::fflush(stdout);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 128 + signal;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
