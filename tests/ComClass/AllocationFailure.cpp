#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {

int countdown = 0;  // allocations left before the failing one; 0: none fails
bool triggered = false;

// While a call's allocations are recorded, each of them (but the recorder's
// own) is reported to it.
void (*recorder)() = nullptr;
bool inRecorder = false;

}  // namespace

namespace zelt_test {

AllocationFailure::AllocationFailure(int nth) {
    triggered = false;
    countdown = nth;
}

AllocationFailure::~AllocationFailure() { countdown = 0; }

bool AllocationFailure::Triggered() const { return triggered; }

void SetAllocationRecorder(void (*record)()) { recorder = record; }

}  // namespace zelt_test

void* operator new(std::size_t size) {
    if (countdown > 0 && --countdown == 0) {
        triggered = true;
        throw std::bad_alloc();
    }
    if (recorder && !inRecorder) {
        inRecorder = true;
        recorder();
        inRecorder = false;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
