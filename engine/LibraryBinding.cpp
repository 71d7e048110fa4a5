/*
 * Maps inversion method numbers to the library's decorated export names and binds one routine per
 * SolverBinding. Both tables hold the same six names with 1 and 2 swapped, and a number outside
 * them selects NNLS. A binding loads the library the shared SolverBindingTarget names, looks up
 * its routine override or else the name passed, and frees the library when destroyed; Solve counts
 * every call in one process-wide counter.
 */
#include "engine/LibraryBinding.h"

#include "platform/core/HostHook.h"

#include <atomic>
#include <cstddef>
#include <iterator>

namespace zelt {
namespace {

// Atomic, so calls from several threads add up without lost counts.
std::atomic<int> g_calls{0};

constexpr const char* kNnls = "_NNLS@32";
constexpr const char* kFirstDifference = "_SVD_SIMPLE_WITHOUTD@32";
constexpr const char* kMinimumLength = "_SVD_MINLEN_WITHOUTD@32";
constexpr const char* kSecondDifference = "_SVD_SMOOTH_WITHOUTD@32";
constexpr const char* kScanSecondDifference = "_OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD@32";
constexpr const char* kScanFirstDifference = "_OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD@32";

}  // namespace

const char* FreeSpaceRoutine(int method) {
    static const char* const table[] = {
        kNnls, kFirstDifference, kMinimumLength, kSecondDifference, kScanSecondDifference, kScanFirstDifference};
    return method >= 0 && static_cast<std::size_t>(method) < std::size(table) ? table[method] : kNnls;
}

bool IsParameterScan(int method) {
    const char* routine = FreeSpaceRoutine(method);
    // Compares pointers, not text: it holds because both names are the constants FreeSpaceRoutine
    // returns.
    return routine == kScanSecondDifference || routine == kScanFirstDifference;
}

const char* OccamRoutine(int method) {
    static const char* const table[] = {
        kNnls, kMinimumLength, kFirstDifference, kSecondDifference, kScanSecondDifference, kScanFirstDifference};
    // The cast turns a negative method into a large unsigned value, so one comparison rejects both
    // ends: −1 fails and binds NNLS.
    const unsigned index = static_cast<unsigned>(method);
    return index < std::size(table) ? table[index] : kNnls;
}

BindingTarget& SolverBindingTarget() {
    static BindingTarget target;
    return target;
}

SolverBinding::SolverBinding(const std::string& routine) {
    const BindingTarget& target = SolverBindingTarget();
    library_ = platform::LoadLibrary(target.library);
    if (!library_) {
        platform::Host().ShowMessage(kLibraryLoadError);
        return;
    }
    // An empty override keeps the routine the caller asked for.
    void* address = platform::GetProcAddress(library_, target.routine.empty() ? routine : target.routine);
    if (!address) {
        platform::Host().ShowMessage(kRoutineMissingError);
        platform::FreeLibrary(library_);
        library_ = nullptr;
        return;
    }
    entry_ = reinterpret_cast<SolverEntry>(address);
}

SolverBinding::~SolverBinding() { platform::FreeLibrary(library_); }

int SolverBinding::Solve(double* A, double* X, double* Y, int nData, int nUnknowns, double* labels, double& gama) {
    int status = 0;
    ++g_calls;
    entry_(A, X, Y, &nData, &nUnknowns, labels, &gama, &status);
    return status;
}

int SolverBinding::CallCount() { return g_calls.load(); }
void SolverBinding::ResetCallCount() { g_calls = 0; }

}  // namespace zelt
