#pragma once
// The C boundary of the library: no exception may leave an exported routine.
//
// Every routine handles its own expected failures (work storage that cannot be
// allocated takes the routine's allocation-failure path). This guard is the
// last line: anything else that escapes is swallowed, and the outputs keep
// whatever the routine had written before it.
#include <utility>

namespace zelt {

template <class Body>
void RunAtBoundary(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace zelt
