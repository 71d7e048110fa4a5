// The allocation sites of a call: its allocations told apart by their call
// stacks (AllocationFailure.h).
#include "AllocationFailure.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace zelt_test {

namespace {

int ordinal = 0;                                                // the allocations so far
std::map<std::uint64_t, std::pair<int, int>>* sites = nullptr;  // stack -> first and last ordinal

// The return addresses of the allocation's call stack, folded into one key.
std::uint64_t StackKey() {
    void* frames[24];
    const int depth = backtrace(frames, 24);
    std::uint64_t key = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) key = (key ^ reinterpret_cast<std::uintptr_t>(frames[i])) * 1099511628211ull;
    return key;
}

void Record() {
    const int nth = ++ordinal;
    const auto entry = sites->emplace(StackKey(), std::make_pair(nth, nth));
    entry.first->second.second = nth;
}

}  // namespace

AllocationSites RecordAllocationSites(const std::function<void()>& call) {
    std::map<std::uint64_t, std::pair<int, int>> found;
    void* warm[1];
    backtrace(warm, 1);  // the unwinder loads itself before the count starts
    sites = &found;
    ordinal = 0;
    SetAllocationRecorder(Record);
    call();
    SetAllocationRecorder(nullptr);
    sites = nullptr;

    AllocationSites result;
    result.allocations = ordinal;
    result.sites = static_cast<int>(found.size());
    for (const auto& site : found) {
        result.nths.push_back(site.second.first);
        result.nths.push_back(site.second.second);
    }
    std::sort(result.nths.begin(), result.nths.end());
    result.nths.erase(std::unique(result.nths.begin(), result.nths.end()), result.nths.end());
    return result;
}

}  // namespace zelt_test
