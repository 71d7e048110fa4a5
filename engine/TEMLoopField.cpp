// Hankel transforms of the layered response and the loop's field.
//
// ∫₀^∞ g(λ)·J1(λR) dλ oscillates and decays slowly near the surface. The
// integrand carries two Bessel factors, the loop's J1(λR) and the point's
// J0(λr) or J1(λr), so the λ axis is cut at the zeros of the faster one (the
// larger argument): then no interval holds more than half an oscillation of
// either. Each interval is integrated with Patterson's nested rules, and the
// sequence of interval integrals is summed by a continued-fraction (Padé-type)
// extrapolation, which needs far fewer intervals than the plain partial sums.
// The Patterson order is raised until two orders agree; the interval values of
// the lower order are kept and reused.
#include "engine/Bessel.h"
#include "engine/Patterson.h"
#include "engine/TEMLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zelt {
namespace {

constexpr double kOrderRelTol = 1e-6;  // agreement of two successive orders
constexpr double kOrderAbsTol = 1e-7;
// The extrapolated sum is accepted when it has stayed within the tolerance
// over this many successive intervals. The product of the two Bessel factors
// is a sum of two oscillations, at the sum and at the difference of r and R,
// so the interval integrals follow two rotating patterns at once; before the
// continued fraction has seen enough of both, it can give nearly one and the
// same wrong value for three intervals in a row (two settled steps).
constexpr int kSettledIntervals = 3;

bool Settled(TEMLoop::Complex now, TEMLoop::Complex before, double rel, double abs) {
    return std::fabs(now.real() - before.real()) <= rel * std::fabs(now.real()) + abs &&
           std::fabs(now.imag() - before.imag()) <= rel * std::fabs(now.imag()) + abs;
}

const TEMLoop::Complex kNotANumber(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());

}  // namespace

TEMLoop::Complex TEMLoop::Transform(double f, double r, double z, KernelId id) {
    int status = 0;
    const Complex v = HankelIntegrate(1.0, r, z, f, status, id);
    return v * current * radius / 2.0;
}

TEMLoop::Complex TEMLoop::CalcHz(double f, double r, double z) { return Transform(f, r, z, KernelId::LayeredHz); }

TEMLoop::Complex TEMLoop::CalcHr(double f, double r, double z) { return Transform(f, r, z, KernelId::LayeredHr); }

TEMLoop::Complex TEMLoop::CalcHzHalfSpace(double f, double r, double z) {
    return Transform(f, r, z, KernelId::HalfSpaceHz);
}

TEMLoop::Complex TEMLoop::CalcHzCentreHalfSpace(double f) const {
    if (!FieldModelError().empty()) return kNotANumber;
    const Complex k2(0.0, -2.0 * kPi * f * Mu0 / rho[0]);
    const Complex k = std::sqrt(k2);
    const double a = radius;
    const Complex ka = k * a;
    if (std::abs(ka) < 0.1) {
        // 3 − (3 + 3x + x²)e^(−x) = Σ_(n≥2) (−1)^(n+1)(n−1)(n−3)/n!·x^n cancels
        // to x²/2 for small x = ka: sum the series of the ratio to x² instead
        // (at f = 0 it gives the free-space centre field I/(2a)); below
        // |x| = 0.1 it is the more accurate of the two.
        Complex sum = 0.0, power = 1.0;
        double factorial = 2.0;
        for (int n = 2; n <= 16; ++n) {
            if (n > 2) {
                power *= ka;
                factorial *= n;
            }
            const double sign = (n % 2 == 0) ? -1.0 : 1.0;
            sum += sign * (n - 1.0) * (n - 3.0) / factorial * power;
        }
        return current / a * sum;
    }
    return current / (k2 * (a * a * a)) * (3.0 - (3.0 + 3.0 * k * a + k2 * (a * a)) * std::exp(-k * a));
}

TEMLoop::Complex TEMLoop::HankelIntegrate(double nu, double r, double z, double f, int& status, KernelId id) {
    status = 0;
    if (!FieldModelError().empty()) {
        status = 1;
        return kNotANumber;
    }
    const double absScale = AbsoluteToleranceScale(r, z);
    const double orderAbs = kOrderAbsTol * absScale;
    const double rel = 0.1 * kOrderRelTol, abs = 0.1 * orderAbs;
    int passStatus = 0;
    Complex previous = IntegrateBetweenZeros(nu, 1, r, z, f, rel, abs, 1, passStatus, id);
    // A value that is not finite cannot settle: no higher order can mend it.
    if (!IsFinite(previous)) {
        status = 1;
        return previous;
    }
    for (int order = 2; order <= patterson::kMaxOrder; ++order) {
        const Complex value = IntegrateBetweenZeros(nu, order, r, z, f, rel, abs, 2, passStatus, id);
        if (!IsFinite(value)) {
            status = 1;
            return value;
        }
        if (passStatus == 1 && order == patterson::kMaxOrder) {
            status = 1;
            return previous;
        }
        if (Settled(value, previous, kOrderRelTol, orderAbs)) {
            status = passStatus;
            return value;
        }
        previous = value;
    }
    status = 1;
    return previous;
}

double TEMLoop::AbsoluteToleranceScale(double r, double z) const {
    // Away from the loop its free-space field falls as a dipole's, as (R/d)³
    // at a distance d from the centre. Tolerances fixed for the field near
    // the loop would there exceed the field itself (at 20 radii the integral
    // is about 2.5e-8 for a 50 m loop) and accept the first interval, whatever
    // its sign; beyond d = R they keep the fraction of the free-space field
    // they have at d = R.
    const double d = std::hypot(r, z);
    if (!(d > radius)) return 1.0;
    const double q = radius / d;
    return q * q * q;
}

TEMLoop::Complex TEMLoop::IntegrateBetweenZeros(double nu, int order, double r, double z, double f, double rel,
                                                double abs, int pass, int& status, KernelId id) {
    if (pass == 1) {
        std::fill(std::begin(storedOrder), std::end(storedOrder), 0);
        storedCount = 0;
    }
    intervalIndex = 0;
    Complex terms[kMaxIntervals];
    Complex before = 0.0, value = 0.0;
    double a = 0.0;
    status = 1;
    // The cuts: the zeros of the faster Bessel factor, the loop's J_ν(λR)
    // within the loop's radius and the point's J_μ(λr) beyond it. An interval
    // then holds at most half an oscillation of the slower one: a smooth
    // integrand with at most one sign change inside, which the low orders of
    // the rule already resolve (several oscillations in one interval let two
    // orders agree on a wrong value).
    const bool pointFaster = std::fabs(r) > radius;
    const double cutScale = pointFaster ? std::fabs(r) : radius;
    const int cutOrder = pointFaster ? PointBesselOrder(id) : static_cast<int>(nu);
    int settledRun = 0;  // successive intervals over which the sum stayed settled
    for (int k = 1; k <= kMaxIntervals; ++k) {
        const double b = BesselZero(k, cutOrder) / cutScale;
        const int mode = (pass != 1 && intervalIndex < storedCount) ? 2 : 1;
        terms[k - 1] = PattersonQuad(a, b, order, mode, nu, r, z, f, id);
        ++intervalIndex;
        value = UpdateContinuedFraction(terms, k);
        // A term or a sum that is not finite ends the pass at once, with status 1.
        if (!IsFinite(terms[k - 1])) {
            value = terms[k - 1];
            break;
        }
        if (!IsFinite(value)) break;
        // A first interval within the absolute tolerance of 0 is accepted at
        // once: the field has vanished (deep in a conductor, Hr on the axis).
        if (Settled(value, before, rel, abs)) {
            if (++settledRun >= kSettledIntervals || k == 1) {
                status = 0;
                break;
            }
        } else {
            settledRun = 0;
        }
        before = value;
        a = b;
    }
    storedCount = std::max(storedCount, intervalIndex);
    return value;
}

TEMLoop::Complex TEMLoop::PattersonQuad(double a, double b, int order, int mode, double nu, double r, double z,
                                        double f, KernelId id) {
    if (a >= b) return 0.0;
    const int interval = intervalIndex;
    const int known = mode == 2 ? std::min(storedOrder[interval], order) : 0;
    auto g = [&](double lambda) { return Integrand(id, lambda, r, z, f) * LoopFactor(lambda * radius, nu); };
    const Complex v = patterson::Integrate(a, b, order, known, nodeValues[interval], g, evaluationCount);
    storedOrder[interval] = order;
    return v;
}

int TEMLoop::PointBesselOrder(KernelId id) { return id == KernelId::LayeredHr ? 1 : 0; }

double TEMLoop::LoopFactor(double x, double nu) { return BesselJ(static_cast<int>(nu), x); }

TEMLoop::Complex TEMLoop::UpdateContinuedFraction(const Complex* terms, int count) {
    // The partial sums s_1 + … + s_L are expanded in the continued fraction
    // a_1/(1 + a_2/(1 + …)); each new term adds one coefficient, found from the
    // auxiliary polynomial table X by a two-term recurrence.
    Complex* X = cfAux;
    Complex* T = cfTerm;
    Complex* coef = cfCoef;
    const int L = count;
    if (L == 1) {
        std::fill(X + 1, X + 1 + kMaxIntervals, Complex(0.0));
        T[0] = -1.0;
        T[1] = terms[0];
        coef[1] = -T[1] / T[0];
        cfBroken_ = false;
    } else if (!cfBroken_) {
        if (L == 2) {
            T[2] = terms[1];
        } else {
            const int l = 2 * ((L - 1) / 2);
            for (int i = l; i >= 4; i -= 2) X[i] = X[i - 1] + coef[L - 1] * X[i - 2];
            X[2] = X[1] + coef[L - 1];
            for (int i = 1; i <= std::max(1, l - 1); i += 2) std::swap(X[i], X[i + 1]);
            Complex t = terms[L - 1];
            for (int i = 1; i <= std::max(1, l / 2); ++i) t += terms[L - 1 - i] * X[2 * i - 1];
            T[L] = t;
        }
        if (T[L - 1] == Complex(0.0)) {
            cfBroken_ = true;
        } else {
            coef[L] = -T[L] / T[L - 1];
        }
    }
    bool ok = !cfBroken_;
    Complex value = 0.0;
    if (ok) value = EvalContinuedFraction(L, ok);
    if (ok) return value;
    Complex partial = 0.0;
    for (int k = 0; k < L; ++k) partial += terms[k];
    return partial;
}

TEMLoop::Complex TEMLoop::EvalContinuedFraction(int count, bool& ok) const {
    ok = true;
    if (count == 1) return cfCoef[1];
    Complex w = 1.0 + cfCoef[count];
    for (int k = count - 1; k >= 2; --k) {
        if (w == Complex(0.0)) {
            ok = false;
            return 0.0;
        }
        w = 1.0 + cfCoef[k] / w;
    }
    if (w == Complex(0.0)) {
        ok = false;
        return 0.0;
    }
    return cfCoef[1] / w;
}

}  // namespace zelt
