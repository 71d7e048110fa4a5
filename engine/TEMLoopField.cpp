// Hankel transforms of the layered response and the loop's field.
//
// ∫₀^∞ g(λ)·J1(λR) dλ oscillates and decays slowly near the surface. The
// integrand carries two Bessel factors, the loop's J1(λR) and the point's
// J0(λr) or J1(λr), so the λ axis is cut at the zeros of the faster one (the
// larger argument): then no interval holds more than half an oscillation of
// either. Each interval is integrated with Patterson's nested rules, and the
// sequence of interval integrals is summed by a continued-fraction (Padé-type)
// extrapolation, which needs far fewer intervals than the plain partial sums.
//
// Hz and Hr of a point come from one transform of the pair of integrands,
// which share the layer recursion, and every test of the transform is made on
// the pair as a vector, relative to its size: the field's accuracy does not
// depend on the loop's size, the point's distance or how far a conductor has
// screened it, and a component that vanishes (Hr on the axis, Hz where it
// changes sign) is as accurate as the field it belongs to.
#include "engine/Bessel.h"
#include "engine/Patterson.h"
#include "engine/TEMLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zelt {
namespace {

// The extrapolated sum has converged when it has stayed within this fraction
// of its size over kSettledIntervals successive intervals ...
constexpr double kSettleTolerance = 1e-7;
// ... and the two highest Patterson orders of every piece of the λ axis agree
// within this fraction of it.
constexpr double kOrderTolerance = 1e-7;
// Two orders of a piece's rule cannot be made to agree closer than this
// fraction of the piece: its values carry the rounding of the layer recursion
// and of the Bessel factors, whose phases λr and λR reach a thousand radians
// at the last intervals (an error of 1e-13 there); and the sum of the pieces
// carries as much of the sum of their sizes. Where the field is a small remainder of
// much larger terms (far from the loop, over a good conductor) that rounding,
// not the tolerances above, limits what the transform can tell: it is
// accepted only when that rounding lies within kResolvedFraction of the
// field's size.
constexpr double kPieceRoundoff = 1e-12;
constexpr double kResolvedFraction = 1e-4;
// The product of the two Bessel factors is a sum of two oscillations, at the
// sum and at the difference of r and R, so the interval integrals follow two
// rotating patterns at once; before the continued fraction has seen enough of
// both, it can give nearly one and the same wrong value for three intervals
// in a row (two settled steps).
constexpr int kSettledIntervals = 3;
// Deep below the loop (or beneath a conductor) the integrand decays as
// e^(−λ|z|) or faster, and the interval integrals fall by orders of magnitude
// from one to the next. Where two successive terms have each fallen to at
// most kVanishingRatio of the term before, the last below kVanishingTerm of
// the field, the tail is smaller still: the sum has settled, without waiting
// out the beat of the two Bessel factors, which such a tail no longer shows
// (a beat makes a term small, not two in a row a hundred times smaller).
constexpr double kVanishingTerm = 1e-3 * kSettleTolerance;
constexpr double kVanishingRatio = 1e-2;
// Below a depth |z| the integrand decays as e^(−λ|z|) or faster. Where the
// first interval reaches beyond kHeadSplit/|z|, the integrand lives in a small
// part of it, between the lowest orders' nodes: it is cut at 8/|z|, 16/|z|, …
// 128/|z| (beyond, e^(−128) of it is left).
constexpr double kHeadSplit = 8.0;
constexpr double kHeadFirst = 8.0;
constexpr int kHeadPieces = 5;
// The free-space part is taken out first near the wire: within a quarter of
// the loop's radius of the loop's plane and twice the radius of its axis,
// where its slow decay e^(−λ|z|) and the beat of the two Bessel factors keep
// the plain transform from converging within the intervals it has. Farther
// out the plain transform converges, and the closed form loses digits: far
// from the loop its terms cancel to the dipole's (R/d)³.
constexpr double kShallowFraction = 0.25;
constexpr double kNearAxisRadii = 2.0;
// With the free-space part taken out, the field is the sum of its closed form
// and the transform of the rest; below this fraction of the free-space field
// that sum cannot resolve the field to kSettleTolerance (the rest carries
// rounding of the free-space size), and the plain transform is taken.
constexpr double kResolvableFraction = 1e-5;
// The arithmetic-geometric mean of the free-space field converges
// quadratically: from k' = 1e-300 it needs 12 steps to settle to rounding.
constexpr int kAgmSteps = 40;
constexpr double kAgmSettled = 1e-17;

bool Settled(const FieldPair& now, const FieldPair& before, double size, double noise) {
    return Size(now - before) <= std::max(kSettleTolerance * size, noise);
}

const TEMLoop::Complex kNotANumber(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());

}  // namespace

TEMLoop::Complex TEMLoop::Component(double f, double r, double z, int& status, KernelId id) {
    const Complex v = HankelIntegrate(1.0, r, z, f, status, id);
    return v * current * radius / 2.0;
}

TEMLoop::Complex TEMLoop::CalcHz(double f, double r, double z, int& status) {
    return Component(f, r, z, status, KernelId::LayeredHz);
}

TEMLoop::Complex TEMLoop::CalcHr(double f, double r, double z, int& status) {
    return Component(f, r, z, status, KernelId::LayeredHr);
}

TEMLoop::Complex TEMLoop::CalcHzHalfSpace(double f, double r, double z, int& status) {
    return Component(f, r, z, status, KernelId::HalfSpaceHz);
}

TEMLoop::Complex TEMLoop::CalcHz(double f, double r, double z) {
    int status = 0;
    const Complex v = CalcHz(f, r, z, status);
    return status == 0 ? v : kNotANumber;
}

TEMLoop::Complex TEMLoop::CalcHr(double f, double r, double z) {
    int status = 0;
    const Complex v = CalcHr(f, r, z, status);
    return status == 0 ? v : kNotANumber;
}

TEMLoop::Complex TEMLoop::CalcHzHalfSpace(double f, double r, double z) {
    int status = 0;
    const Complex v = CalcHzHalfSpace(f, r, z, status);
    return status == 0 ? v : kNotANumber;
}

int TEMLoop::CalcField(double f, double r, double z, Complex& hz, Complex& hr) {
    int status = 0;
    const FieldPair v = TransformPair(1.0, r, z, f, status, KernelId::LayeredHz);
    hz = v.z * current * radius / 2.0;
    hr = v.r * current * radius / 2.0;
    return status;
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

FieldPair TEMLoop::FreeSpaceTransform(double r, double z) const {
    // The field of a loop of unit radius and current at (ρ, ζ) = (|r|, z)/R,
    // from its vector potential (modulus k, k² = 4ρ/((1 + ρ)² + ζ²), and its
    // complement k'² = 1 − k² = ((1 − ρ)² + ζ²)/((1 + ρ)² + ζ²)), and the
    // transform 2·H/R² that gives it.
    const double rho = std::fabs(r) / radius, zeta = z / radius;
    const double far2 = (1 + rho) * (1 + rho) + zeta * zeta, near2 = (1 - rho) * (1 - rho) + zeta * zeta;
    // K = π/(2·AGM(1, k')) and E = K·(1 − Σ 2^(n−1)·c_n²), c_0 = k, by the
    // arithmetic-geometric mean. It starts from k' itself: next to the wire k
    // rounds to 1, and K = K(k) would be infinite there.
    double a = 1.0, b = std::sqrt(near2 / far2), c = std::sqrt(4 * rho / far2);
    double sum = 0.5 * c * c, weight = 0.5;
    for (int n = 0; n < kAgmSteps && c > kAgmSettled * a; ++n) {
        c = 0.5 * (a - b);
        const double mean = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = mean;
        weight *= 2;
        sum += weight * c * c;
    }
    const double K = kPi / (2 * a), E = K * (1 - sum);
    const double prefactor = 1.0 / (2 * kPi * std::sqrt(far2));
    const double hz = prefactor * (K + (1 - rho * rho - zeta * zeta) / near2 * E);
    double hr = rho == 0 ? 0.0 : prefactor * zeta / rho * (-K + (1 + rho * rho + zeta * zeta) / near2 * E);
    if (r < 0) hr = -hr;  // J1(λr) is odd in r
    const double scale = 2.0 / (radius * radius);
    return {Complex(scale * hz), Complex(scale * hr)};
}

TEMLoop::Complex TEMLoop::HankelIntegrate(double nu, double r, double z, double f, int& status, KernelId id) {
    // On the axis the radial field's integrand holds J1(0) = 0 at every λ.
    if (id == KernelId::LayeredHr && r == 0.0 && FieldModelError().empty() && std::isfinite(z) && std::isfinite(f)) {
        status = 0;
        return 0.0;
    }
    const FieldPair v = TransformPair(nu, r, z, f, status, id);
    return id == KernelId::LayeredHr ? v.r : v.z;
}

FieldPair TEMLoop::TransformPair(double nu, double r, double z, double f, int& status, KernelId id) {
    status = 1;
    if (!FieldModelError().empty()) return {kNotANumber, kNotANumber};
    const FieldPair free = FreeSpaceTransform(r, z);
    // On the wire itself the field is infinite; the transform there would
    // sum to a finite value that is no field.
    if (std::fabs(r) == radius && z == 0.0) return free;
    const bool nearWire = std::fabs(z) < kShallowFraction * radius && std::fabs(r) < kNearAxisRadii * radius &&
                          IsFinite(free) && Size(free) > 0.0;
    // Near the wire the free-space part is taken out first, and the plain
    // transform follows where that fails; elsewhere the plain transform alone.
    FieldPair value{};
    for (int attempt = nearWire ? 0 : 1; attempt < 2; ++attempt) {
        const bool subtract = attempt == 0;
        const FieldPair offset = subtract ? free : FieldPair{};
        value = IntegrateBetweenZeros(nu, r, z, f, subtract, offset, status, id) + offset;
        // No other way can mend a value that is not a number.
        if (status == 0 || !IsFinite(value)) return value;
    }
    return value;
}

FieldPair TEMLoop::IntegrateBetweenZeros(double nu, double r, double z, double f, bool subtract,
                                         const FieldPair& offset, int& status, KernelId id) {
    status = 1;
    storedCount = 0;
    intervalIndex = 0;
    // The cuts: the zeros of the faster Bessel factor, the loop's J_ν(λR)
    // within the loop's radius and the point's J0(λr) beyond it. An interval
    // then holds at most half an oscillation of the slower one: a smooth
    // integrand with at most one sign change inside, which the low orders of
    // the rule already resolve (several oscillations in one interval let two
    // orders agree on a wrong value).
    const bool pointFaster = std::fabs(r) > radius;
    const double cutScale = pointFaster ? std::fabs(r) : radius;
    const int cutOrder = pointFaster ? PointBesselOrder(KernelId::LayeredHz) : static_cast<int>(nu);
    const double depth = std::fabs(z);
    const double freeSize = Size(offset);

    // Per piece of the λ axis: its ends, its interval, its value at the
    // highest order reached and how much that order changed it.
    double* pieceA = scratch_.pieceA;
    double* pieceB = scratch_.pieceB;
    double* change = scratch_.change;
    int* pieceTerm = scratch_.pieceTerm;
    FieldPair* piece = scratch_.piece;
    // Per interval: its integral (the sum of its pieces), each component's
    // terms for the continued fractions, and the extrapolated sums.
    Complex* termZ = scratch_.termZ;
    Complex* termR = scratch_.termR;
    FieldPair* sums = scratch_.sums;
    FieldPair partial{};

    // Raises the order of a piece until its two highest orders agree within
    // `tolerance` (or the rounding of the piece itself), or order 7.
    auto raise = [&](int slot, double tolerance) {
        while (storedOrder[slot] < patterson::kMaxOrder) {
            const int order = storedOrder[slot] + 1;
            const FieldPair v =
                PattersonQuad(pieceA[slot], pieceB[slot], order, storedOrder[slot], slot, nu, r, z, f, subtract, id);
            change[slot] = order == 1 ? std::numeric_limits<double>::infinity() : Size(v - piece[slot]);
            piece[slot] = v;
            if (!IsFinite(v) || change[slot] <= std::max(tolerance, kPieceRoundoff * Size(v))) return;
        }
    };
    // The rounding that the sum of the pieces carries.
    auto noise = [&] {
        double n = 0.0;
        for (int slot = 0; slot < storedCount; ++slot) n += kPieceRoundoff * Size(piece[slot]);
        return n;
    };
    // Whether a piece agrees within the tolerance of the field's size.
    auto agrees = [&](int slot, double size) {
        return change[slot] <= std::max(kOrderTolerance * size, kPieceRoundoff * Size(piece[slot]));
    };
    // The extrapolated sums of terms 1..count, from the start.
    auto extrapolate = [&](int from, int count) {
        for (int k = from; k <= count; ++k) {
            sums[k - 1] = {UpdateContinuedFraction(termZ, k, 0), UpdateContinuedFraction(termR, k, 1)};
        }
    };
    // Whether the last kSettledIntervals extrapolated sums agree, or the last
    // two terms have vanished.
    auto settled = [&](int count) {
        const double size = Size(offset + sums[count - 1]), rounding = noise();
        if (count >= 3) {
            const double last = Size(FieldPair{termZ[count - 1], termR[count - 1]});
            const double before = Size(FieldPair{termZ[count - 2], termR[count - 2]});
            const double first = Size(FieldPair{termZ[count - 3], termR[count - 3]});
            if (last <= kVanishingTerm * size && last <= kVanishingRatio * before && before <= kVanishingRatio * first)
                return true;
        }
        if (count < kSettledIntervals + 1) return false;
        for (int k = count - kSettledIntervals; k < count; ++k) {
            if (!Settled(sums[k], sums[k - 1], size, rounding)) return false;
        }
        return true;
    };
    // The end of a settled transform: converged when the rounding of its
    // terms leaves the field resolved.
    auto finish = [&](int count) {
        if (noise() <= kResolvedFraction * Size(offset + sums[count - 1])) status = 0;
        return sums[count - 1];
    };

    double a = 0.0;
    int count = 0;
    while (count < kMaxIntervals) {
        const int k = count + 1;
        const double b = BesselZero(k, cutOrder) / cutScale;
        // The pieces of interval k: deep below (or high above) the loop the
        // first one is cut on the scale of the depth.
        double ends[kHeadPieces + 1];
        int nEnds = 0;
        if (k == 1 && depth * b > kHeadSplit) {
            for (double e = kHeadFirst / depth; e < b && nEnds < kHeadPieces; e *= 2) ends[nEnds++] = e;
        }
        ends[nEnds++] = b;
        if (storedCount + nEnds > kMaxIntervals) break;
        FieldPair term{};
        double from = a;
        for (int i = 0; i < nEnds; ++i) {
            const int slot = storedCount++;
            pieceA[slot] = from;
            pieceB[slot] = ends[i];
            pieceTerm[slot] = k;
            storedOrder[slot] = 0;
            from = ends[i];
            // Judged against the field as far as it is known: the sum so far
            // and this piece (which may be the whole of it).
            piece[slot] = PattersonQuad(pieceA[slot], pieceB[slot], 1, 0, slot, nu, r, z, f, subtract, id);
            change[slot] = std::numeric_limits<double>::infinity();
            if (IsFinite(piece[slot])) raise(slot, kOrderTolerance * Size(offset + partial + term + piece[slot]));
            term = term + piece[slot];
        }
        partial = partial + term;
        termZ[k - 1] = term.z;
        termR[k - 1] = term.r;
        count = k;
        ++intervalIndex;
        extrapolate(k, k);
        a = b;
        // A term or a sum that is not finite ends the transform at once, with status 1.
        if (!IsFinite(term)) return term;
        if (!IsFinite(sums[k - 1])) return sums[k - 1];
        // Nothing at any node of the first interval: the integrand has
        // vanished (Hr on the axis at a point of no vertical field either, or
        // a field screened below the smallest number).
        if (k == 1 && term.z == Complex(0.0) && term.r == Complex(0.0) && freeSize == 0.0) {
            status = 0;
            return term;
        }
        // Far below the free-space field, the sum with it cannot resolve the
        // field: the plain transform takes over.
        if (subtract && k >= 2 && Size(offset + sums[k - 1]) < kResolvableFraction * freeSize) return sums[k - 1];
        if (!settled(k)) continue;
        // Settled: every piece must now agree within the tolerance of the
        // field as found, which the pieces judged early against a larger
        // partial sum may not; refined pieces change the sums, which must then
        // settle again.
        bool refined = false, stuck = false;
        const double size = Size(offset + sums[k - 1]);
        for (int slot = 0; slot < storedCount; ++slot) {
            if (agrees(slot, size)) continue;
            if (storedOrder[slot] >= patterson::kMaxOrder) {
                stuck = true;
                continue;
            }
            const FieldPair before = piece[slot];
            raise(slot, kOrderTolerance * size);
            const int t = pieceTerm[slot] - 1;
            termZ[t] += piece[slot].z - before.z;
            termR[t] += piece[slot].r - before.r;
            refined = true;
            if (!agrees(slot, size)) stuck = true;
        }
        if (stuck) return sums[k - 1];
        if (!refined) return finish(k);
        partial = FieldPair{};
        for (int t = 0; t < k; ++t) partial = partial + FieldPair{termZ[t], termR[t]};
        extrapolate(1, k);
        if (!IsFinite(sums[k - 1])) return sums[k - 1];
        if (settled(k)) {
            // The refined pieces were judged against the field before them.
            const double again = Size(offset + sums[k - 1]);
            bool fine = true;
            for (int slot = 0; slot < storedCount; ++slot) fine = fine && agrees(slot, again);
            if (fine) return finish(k);
        }
    }
    return count > 0 ? sums[count - 1] : FieldPair{};
}

FieldPair TEMLoop::PattersonQuad(double a, double b, int order, int known, int slot, double nu, double r, double z,
                                 double f, bool subtract, KernelId id) {
    if (a >= b) {
        storedOrder[slot] = order;
        return {};
    }
    const double depth = std::fabs(z);
    const double side = z < 0.0 ? -1.0 : 1.0;
    auto g = [&](double lambda) {
        FieldPair b = IntegrandBrackets(id, lambda, z, f);
        if (subtract) {
            // The free-space brackets, e^(−λ|z|) and λ·e^(−λ|z|), mirrored
            // above the loop's plane.
            const double decay = std::exp(-lambda * depth);
            b.z -= decay;
            b.r -= side * lambda * decay;
        }
        const double loop = LoopFactor(lambda * radius, nu);
        return FieldPair{loop * lambda * BesselJ(0, lambda * r) * b.z, loop * BesselJ(1, lambda * r) * b.r};
    };
    const FieldPair v = patterson::Integrate(a, b, order, known, nodeValues[slot], g, evaluationCount);
    storedOrder[slot] = order;
    return v;
}

int TEMLoop::PointBesselOrder(KernelId id) { return id == KernelId::LayeredHr ? 1 : 0; }

double TEMLoop::LoopFactor(double x, double nu) { return BesselJ(static_cast<int>(nu), x); }

TEMLoop::Complex TEMLoop::UpdateContinuedFraction(const Complex* terms, int count, int table) {
    // The partial sums s_1 + … + s_L are expanded in the continued fraction
    // a_1/(1 + a_2/(1 + …)); each new term adds one coefficient, found from the
    // auxiliary polynomial table X by a two-term recurrence.
    Complex* X = cfAux[table];
    Complex* T = cfTerm[table];
    Complex* coef = cfCoef[table];
    bool& broken = cfBroken_[table];
    const int L = count;
    if (L == 1) {
        std::fill(X + 1, X + 1 + kMaxIntervals, Complex(0.0));
        T[0] = -1.0;
        T[1] = terms[0];
        coef[1] = -T[1] / T[0];
        broken = false;
    } else if (!broken) {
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
            broken = true;
        } else {
            coef[L] = -T[L] / T[L - 1];
        }
    }
    bool ok = !broken;
    Complex value = 0.0;
    if (ok) value = EvalContinuedFraction(L, ok, table);
    if (ok) return value;
    Complex partial = 0.0;
    for (int k = 0; k < L; ++k) partial += terms[k];
    return partial;
}

TEMLoop::Complex TEMLoop::EvalContinuedFraction(int count, bool& ok, int table) const {
    const Complex* coef = cfCoef[table];
    ok = true;
    if (count == 1) return coef[1];
    Complex w = 1.0 + coef[count];
    for (int k = count - 1; k >= 2; --k) {
        if (w == Complex(0.0)) {
            ok = false;
            return 0.0;
        }
        w = 1.0 + coef[k] / w;
    }
    if (w == Complex(0.0)) {
        ok = false;
        return 0.0;
    }
    return coef[1] / w;
}

}  // namespace zelt
