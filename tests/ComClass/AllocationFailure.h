#pragma once
// Failing allocations on purpose, to drive the library's allocation-failure
// paths. The test program replaces the global operator new; while an
// AllocationFailure is alive, the n-th allocation from its construction on
// throws std::bad_alloc (only that one).
#include <cstddef>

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

}  // namespace zelt_test
