// The binding to the numerical library: method tables, the two failures and
// what is loaded, looked up and released.
#include "BindingCounts.h"
#include "engine/LibraryBinding.h"
#include "support/HostRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelt_test::BindingCounts;
using zelt_test::ScopedBindingTarget;

// Methods 1 and 2 swap routines between the two tables; every value outside 0 to 5, including
// negatives and the smallest int, falls back to the same routine as method 0.
TEST(LibraryBinding, MethodTablesOfBothInversions) {
    struct Case {
        int method;
        const char* freeSpace;
        const char* occam;
    };
    const Case cases[] = {
        {0, "_NNLS@32", "_NNLS@32"},
        {1, "_SVD_SIMPLE_WITHOUTD@32", "_SVD_MINLEN_WITHOUTD@32"},
        {2, "_SVD_MINLEN_WITHOUTD@32", "_SVD_SIMPLE_WITHOUTD@32"},
        {3, "_SVD_SMOOTH_WITHOUTD@32", "_SVD_SMOOTH_WITHOUTD@32"},
        {4, "_OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD@32",
         "_OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD@32"},
        {5, "_OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD@32",
         "_OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD@32"},
        {6, "_NNLS@32", "_NNLS@32"},
        {7, "_NNLS@32", "_NNLS@32"},
        {-1, "_NNLS@32", "_NNLS@32"},
        {-2147483647 - 1, "_NNLS@32", "_NNLS@32"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(zelt::FreeSpaceRoutine(c.method), c.freeSpace) << c.method;
        EXPECT_STREQ(zelt::OccamRoutine(c.method), c.occam) << c.method;
    }
}

// Each listed failure must leave the binding unbound, post exactly one host message matching the
// case, and process nothing.
TEST(LibraryBinding, FailuresShowTheirMessageAndHoldNothing) {
    for (const zelt_test::BindingFailure& c : zelt_test::kBindingFailures) {
        ScopedBindingTarget target(c.library, c.routine);
        zelt_test::HostRecorder host;
        {
            zelt::SolverBinding binding("_NNLS@32");
            EXPECT_FALSE(binding.Bound());
            // Whatever was acquired during the failed attempt is already counted here; the
            // identical check after the scope shows destruction releases nothing more.
            EXPECT_EQ(BindingCounts::Now(), c.counts) << c.message;
        }
        EXPECT_EQ(BindingCounts::Now(), c.counts) << c.message;  // nothing left to release
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], c.message);
        EXPECT_EQ(host.processed, 0);
    }
}

// The target is left at its default, so library and routine both resolve.
TEST(LibraryBinding, FoundRoutineIsHeldUntilTheBindingGoes) {
    // The library's decomposition is there under its decorated name.
    ScopedBindingTarget target;
    zelt_test::HostRecorder host;
    {
        zelt::SolverBinding binding("_SVD@44");
        EXPECT_TRUE(binding.Bound());
        // The counts during the binding's lifetime; only the third one changes when the binding
        // goes out of scope.
        EXPECT_EQ(BindingCounts::Now(), (BindingCounts{1, 1, 0, 0}));
    }
    EXPECT_EQ(BindingCounts::Now(), (BindingCounts{1, 1, 1, 0}));
    // A successful binding posts no message to the host.
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
