#pragma once
// Counting what the library binding does, and pointing it at names that do
// not exist.
#include "engine/LibraryBinding.h"
#include "platform/core/LibraryLoader.h"

#include <ostream>
#include <string>

namespace zelt_test {

struct BindingCounts {
    int loads = 0, lookups = 0, releases = 0, calls = 0;

    static BindingCounts Now() {
        const platform::LoaderCounts c = platform::GetLoaderCounts();
        return {c.loads, c.lookups, c.releases, zelt::SolverBinding::CallCount()};
    }
    static void Reset() {
        platform::ResetLoaderCounts();
        zelt::SolverBinding::ResetCallCount();
    }
    bool operator==(const BindingCounts& o) const {
        return loads == o.loads && lookups == o.lookups && releases == o.releases && calls == o.calls;
    }
};

inline std::ostream& operator<<(std::ostream& out, const BindingCounts& c) {
    return out << "{loads " << c.loads << ", lookups " << c.lookups << ", releases " << c.releases << ", calls "
               << c.calls << "}";
}

// Resets the counts and, for its lifetime, makes the bindings load `library`
// and look up `routine` (when not empty) in place of their own names.
class ScopedBindingTarget {
public:
    explicit ScopedBindingTarget(const std::string& library = "ZELT.DLL", const std::string& routine = "")
        : saved_(zelt::SolverBindingTarget()) {
        zelt::SolverBindingTarget() = {library, routine};
        BindingCounts::Reset();
    }
    ~ScopedBindingTarget() { zelt::SolverBindingTarget() = saved_; }
    ScopedBindingTarget(const ScopedBindingTarget&) = delete;
    ScopedBindingTarget& operator=(const ScopedBindingTarget&) = delete;

private:
    zelt::BindingTarget saved_;
};

inline constexpr char kMissingLibrary[] = "NO_SUCH_LIBRARY.DLL";
inline constexpr char kMissingRoutine[] = "_NO_SUCH_ROUTINE@32";

// The two failures of a binding: what to bind, the message shown and the
// counts after it (a missing routine has loaded and released the library).
struct BindingFailure {
    const char* library;
    const char* routine;
    const char* message;
    BindingCounts counts;
};
inline const BindingFailure kBindingFailures[] = {
    {kMissingLibrary, "", "Inversion.DLL load Error!", {0, 0, 0, 0}},
    {"ZELT.DLL", kMissingRoutine, "Can not find process:\n\tFilter_and_Compress\n in DLL", {1, 1, 1, 0}},
};

}  // namespace zelt_test
