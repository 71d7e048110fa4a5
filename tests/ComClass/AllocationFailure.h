#pragma once
// Failing allocations on purpose, to drive the library's allocation-failure
// paths. The test program replaces the global operator new; while an
// AllocationFailure is alive, the n-th allocation from its construction on
// throws std::bad_alloc (only that one).
//
// A call makes many allocations from few places (a log writes a record per
// value, a loop allocates per pass). AllocationSites runs a call once and
// tells its allocations apart by their call stacks: failing the first and the
// last allocation of every distinct stack reaches every place that allocates,
// on its first and on its last pass, at a fraction of the cost of failing
// every allocation in turn.
#include <cstddef>
#include <functional>
#include <vector>

namespace zelt_test {

class AllocationFailure {
public:
    explicit AllocationFailure(int nth);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // True once the chosen allocation has been refused.
    bool Triggered() const;
};

struct AllocationSites {
    int allocations = 0;    // the call's allocations in all
    int sites = 0;          // distinct call stacks among them
    std::vector<int> nths;  // the first and last allocation of each site, ascending, from 1
};

// Runs the call once, with nothing failing, and records its allocation sites.
AllocationSites RecordAllocationSites(const std::function<void()>& call);

// While set, the replaced operator new calls `record` for every allocation
// but those the recorder makes itself; null stops it.
void SetAllocationRecorder(void (*record)());

}  // namespace zelt_test
