// Choosing the least misfit of a list of trials.
#include "engine/TrialChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using zelt::LeastValueIndex;
using zelt::TieRule;

TEST(TrialChoice, LeastNumberWinsTiesByRuleAndNaNNever) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    struct Case {
        std::vector<double> values;
        int earliest, latest;
    };
    const Case cases[] = {
        {{0.3, 0.1, 0.2}, 1, 1},
        {{0.1, 0.3, 0.1, 0.2}, 0, 2},
        {{nan, 0.5, 0.4}, 2, 2},  // a NaN first does not stick
        {{0.4, nan, 0.5}, 0, 0},
        {{inf, inf, inf}, 0, 2},  // all infinitely wrong: still a choice
        {{nan, nan}, -1, -1},     // nothing to choose
        {{}, -1, -1},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.values.size());
        EXPECT_EQ(LeastValueIndex(c.values.data(), n, TieRule::Earliest), c.earliest);
        EXPECT_EQ(LeastValueIndex(c.values.data(), n, TieRule::Latest), c.latest);
    }
    const float singles[3] = {2.0f, std::nanf(""), 1.0f};
    EXPECT_EQ(LeastValueIndex(singles, 3, TieRule::Earliest), 2);
}

}  // namespace
