/*
 * Gives each of the n complex values (re[i], im[i]) a phase in radians that stays on the branch
 * set by the first value's quadrant. Quadrant classifies each point, FirstPhase places the first
 * value in a range fixed by its quadrant, and LaterPhase chooses each later phase from the pair
 * (reference quadrant, current quadrant). The series stops at the first later value whose real
 * part is negligible, and the remaining phase entries are left unwritten.
 */
#include "engine/PhaseRule.h"

#include "engine/Constants.h"

#include <cmath>

namespace zelt {
namespace {

constexpr double kEps = 1e-20;          // quadrant threshold
constexpr double kZeroRealSq = 1e-100;  // a real part this small ends the series

// 1..4 counter-clockwise from the first quadrant; 0 when a coordinate sits
// exactly on the threshold (every test is strict against +eps, so 0 is "below").
int Quadrant(double x, double y) {
    if (x > kEps && y > kEps) return 1;
    if (x < kEps && y > kEps) return 2;
    if (x < kEps && y < kEps) return 3;
    if (x > kEps && y < kEps) return 4;
    return 0;
}

double FirstPhase(int q, double x, double y) {
    switch (q) {
    case 1:
        return std::atan(y / x);
    case 2:
        return kPi - std::atan(y / std::fabs(x));
    case 3:
        return std::atan(y / x) + kPi;
    case 4:
        // The fourth quadrant is lifted by 2π: x = 1, y = −1 gives −π/4 + 2π = 7π/4.
        return std::atan(y / x) + 2 * kPi;
    default:
        return 0.0;
    }
}

// Phase of a later pulse in quadrant q for reference quadrant r.
double LaterPhase(int r, int q, double x, double y, double previous) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    switch (r) {
    case 1:
        switch (q) {
        case 1:
            return std::atan2(y, x);
        case 2:
            return kPi - std::atan2(y, ax);
        case 3:
            // The quadrant diagonally opposite the reference repeats the previous phase, as in
            // each of the four reference cases.
            return previous;
        default:
            return std::atan2(y, x);
        }
    case 2:
        switch (q) {
        case 1:
            return std::atan2(y, x);
        case 2:
            return kPi - std::atan2(y, ax);
        case 3:
            return std::atan2(ay, ax) + kPi;
        default:
            return previous;
        }
    case 3:
        switch (q) {
        case 1:
            return previous;
        case 2:
            return kPi - std::atan2(y, ax);
        case 3:
            return std::atan2(ay, ax) + kPi;
        default:
            return 2 * kPi - std::atan2(ay, x);
        }
    case 4:
        switch (q) {
        case 1:
            return std::atan2(y, x) + 2 * kPi;
        case 2:
            return previous;
        case 3:
            return std::atan2(ay, ax) + kPi;
        default:
            return 2 * kPi - std::atan2(ay, x);
        }
    default:
        return 0.0;
    }
}

}  // namespace

void ContinuousPhase(const double* re, const double* im, int n, double* phase) {
    if (n <= 0) return;
    int reference = 0;
    // |re[0]| below 1e-50 leaves the reference at 0, so every later phase written is 0.
    if (re[0] * re[0] < kZeroRealSq) {
        phase[0] = 0.0;
    } else {
        reference = Quadrant(re[0], im[0]);
        phase[0] = FirstPhase(reference, re[0], im[0]);
    }
    int used = reference;
    for (int i = 1; i < n; ++i) {
        const double x = re[i], y = im[i];
        // Returning here leaves phase[i] through phase[n−1] as they were.
        if (x * x < kZeroRealSq) return;
        const int q = Quadrant(x, y);
        // A point on the threshold keeps the quadrant of the last classified point.
        if (q != 0) used = q;
        phase[i] = reference == 0 ? 0.0 : LaterPhase(reference, used, x, y, phase[i - 1]);
    }
}

}  // namespace zelt
