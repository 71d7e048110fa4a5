#include "engine/Bessel.h"

#include "engine/Constants.h"

#include <cmath>
#include <limits>

namespace zelt {
namespace {

// Polynomial in y with coefficients c[0] + c[1]·y + …, by Horner's rule.
template <int N>
double Poly(const double (&c)[N], double y) {
    double v = c[N - 1];
    for (int i = N - 2; i >= 0; --i) v = c[i] + y * v;
    return v;
}

// Rational approximations for |x| < 8 (y = x²) ...
constexpr double kR0[] = {57568490574.0, -13362590354.0, 651619640.7, -11214424.18, 77392.33017, -184.9052456};
constexpr double kS0[] = {57568490411.0, 1029532985.0, 9494680.718, 59272.64853, 267.8532712, 1.0};
constexpr double kR1[] = {72362614232.0, -7895059235.0, 242396853.1, -2972611.439, 15704.4826, -30.16036606};
constexpr double kS1[] = {144725228443.0, 2300535178.0, 18583304.74, 99447.43394, 376.9991397, 1.0};
// ... and the amplitude and phase corrections of the asymptotic forms (y = (8/|x|)²).
constexpr double kP0[] = {1.0, -0.001098628627, 2.734510407e-05, -2.073370639e-06, 2.093887211e-07};
constexpr double kQ0[] = {-0.01562499995, 0.0001430488765, -6.91114765e-06, 7.621095161e-07, -9.34935152e-08};
constexpr double kP1[] = {1.0, 0.00183105, -3.516396496e-05, 2.457520174e-06, -2.40337019e-07};
constexpr double kQ1[] = {0.04687499995, -0.0002002690873, 8.449199096e-06, -8.8228987e-07, 1.05787412e-07};

double BesselJ0(double x) {
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        return Poly(kR0, y) / Poly(kS0, y);
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    const double xi = ax - 0.785398164;
    return std::sqrt(0.636619772 / ax) * (std::cos(xi) * Poly(kP0, y) - z * std::sin(xi) * Poly(kQ0, y));
}

double BesselJ1(double x) {
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        return x * Poly(kR1, y) / Poly(kS1, y);
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    const double xi = ax - 2.356194491;
    const double v = std::sqrt(0.636619772 / ax) * (std::cos(xi) * Poly(kP1, y) - z * std::sin(xi) * Poly(kQ1, y));
    return x < 0.0 ? -v : v;
}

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
