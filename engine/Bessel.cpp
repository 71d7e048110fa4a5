#include "engine/Bessel.h"

#include "engine/Constants.h"

#include <math.h>

#include <cmath>
#include <limits>

namespace zelt {
namespace {

// J0 and J1 from the C library (accurate to a few units in the last place).
// The loop's field far from it, and over a good conductor, is the small
// remainder of integrals whose terms are many orders larger: the transforms
// of the odd powers of λ in the integrand vanish only as far as J0 and J1 are
// exact. With rational approximations good to 1e-8 the field on a resistive
// half-space came out 4e-4 off at 1e7 m and 4e-2 at 1e9 m.
double BesselJ0(double x) { return ::j0(x); }

double BesselJ1(double x) { return ::j1(x); }

// J_n(|x|) for n ≥ 2.
double BesselJHigh(int n, double ax) {
    if (ax == 0.0) return 0.0;
    const double tox = 2.0 / ax;
    if (ax > n) {
        // Upward recurrence is stable while the order stays below the argument.
        double previous = BesselJ0(ax), current = BesselJ1(ax);
        for (int j = 1; j < n; ++j) {
            const double next = j * tox * current - previous;
            previous = current;
            current = next;
        }
        return current;
    }
    // Miller: recur downward from an order well above n with arbitrary start
    // values, then normalise by J0 + 2(J2 + J4 + …) = 1.
    constexpr double kBig = 1e10, kSmall = 1e-10;
    const int m = 2 * ((n + static_cast<int>(std::sqrt(40.0 * n))) / 2);
    bool even = false;
    double above = 0.0, current = 1.0, result = 0.0, sum = 0.0;
    for (int j = m; j > 0; --j) {
        const double below = j * tox * current - above;
        above = current;
        current = below;
        if (std::fabs(current) > kBig) {
            current *= kSmall;
            above *= kSmall;
            result *= kSmall;
            sum *= kSmall;
        }
        if (even) sum += current;
        even = !even;
        if (j == n) result = above;
    }
    sum = 2.0 * sum - current;
    return result / sum;
}

}  // namespace

double BesselJ(int n, double x) {
    if (n < 0) return (n % 2 == 0) ? BesselJ(-n, x) : -BesselJ(-n, x);
    if (n == 0) return BesselJ0(x);
    if (n == 1) return BesselJ1(x);
    const double v = BesselJHigh(n, std::fabs(x));
    return (x < 0.0 && n % 2 == 1) ? -v : v;
}

double BesselZero(int s, int nu) {
    // McMahon: β − c1/β − c2/β³ − c3/β⁵ − c4/β⁷ with μ = 4ν².
    static constexpr double kC[2][4] = {
        {-0.125, 0.08072916666666667, -0.24602864583333334, 1.824438767206101},
        {0.375, -0.0234375, 0.2302734375, -1.7013192313058036},
    };
    if (nu != 0 && nu != 1) return std::numeric_limits<double>::quiet_NaN();
    const double beta = (nu == 0 ? s - 0.25 : s + 0.25) * kPi;
    const double b2 = beta * beta;
    const double* c = kC[nu];
    return beta - (c[0] + (c[1] + (c[2] + c[3] / b2) / b2) / b2) / beta;
}

}  // namespace zelt
