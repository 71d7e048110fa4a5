#pragma once
// Choosing the best of a list of trials by their misfit.
//
// A trial whose misfit is not a number never wins: a NaN compares false with
// everything, so a plain "less than" scan would keep a NaN that came first.
#include <cmath>

namespace zelt {

enum class TieRule {
    Earliest,  // of equal least values the first wins
    Latest,    // of equal least values the last wins
};

// Index of the least value among values[0 .. count−1] that is a number, ties
// broken by the rule; −1 when none is a number (or count ≤ 0).
template <class T>
int LeastValueIndex(const T* values, int count, TieRule rule) {
    int best = -1;
    for (int k = 0; k < count; ++k) {
        if (std::isnan(values[k])) continue;
        if (best < 0 || values[k] < values[best] || (rule == TieRule::Latest && values[k] == values[best])) best = k;
    }
    return best;
}

}  // namespace zelt
