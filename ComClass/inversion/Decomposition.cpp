#include "ComClass/inversion/Decomposition.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Console.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/common/FortranDiagnosticFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace zelt::inversion {

namespace {

using Matrix = ColumnMajor<double>;

// x := cs*x + sn*y, y := cs*y - sn*x over n elements; the identity is skipped.
void Rotate(double* x, double* y, int n, double cs, double sn) {
    if (cs == 1.0 && sn == 0.0) return;
    for (int i = 0; i < n; ++i) {
        const double t = cs * x[i] + sn * y[i];
        y[i] = cs * y[i] - sn * x[i];
        x[i] = t;
    }
}

void SwapColumns(double* x, double* y, int n) {
    for (int i = 0; i < n; ++i) std::swap(x[i], y[i]);
}

// The work vectors of one decomposition, allocated for the call (S, E, W in
// this order).
struct SvdWork {
    explicit SvdWork(std::int32_t ka)
        : size(ka), s(static_cast<std::size_t>(ka)), e(static_cast<std::size_t>(ka)), w(static_cast<std::size_t>(ka)) {}
    std::int32_t size;
    std::vector<double> s, e, w;
};

// Every caller passes one more element than the decomposition needs.
std::int32_t WorkSize(std::int32_t m, std::int32_t n) { return std::max(m, n) + 1; }

constexpr int kSweepBudget = 60;

// Every pass of the iteration loop counts against this budget, which, like
// the sweep budget, is restored whenever a singular value converges. In
// finite arithmetic the passes between two sweeps that only split or deflate
// the bidiagonal are at most one per position of the block (each split lies
// strictly below the one before), so a value that converges within its
// sweeps never comes near it; it ends the loop should that ever not hold.
int PassBudget(int order) { return (kSweepBudget + 1) * (order + 1); }

// Matrices whose largest magnitude lies within [2^-kLowestExponent,
// 2^kHighestExponent] are decomposed as they are. Beyond the upper bound the
// unscaled norms and rotations could overflow (sums of squares of up to 2^31
// elements of 2^480 stay below 2^992); below the lower bound the squares of
// the entries would fall into the subnormal range and lose their digits. Such
// matrices are scaled by a power of two to a largest magnitude in [0.5, 1),
// which is exact, and the singular values are scaled back.
constexpr int kHighestExponent = 480;
constexpr int kLowestExponent = 400;

// The power of two by which the matrix is divided before the decomposition:
// 0 for a matrix within the bounds above (and for a zero matrix).
int ScalingExponent(double largest) {
    if (largest == 0.0) return 0;
    int exponent = 0;
    std::frexp(largest, &exponent);  // largest = f * 2^exponent, f in [0.5, 1)
    if (exponent > kHighestExponent || exponent < -kLowestExponent) return exponent;
    return 0;
}

// The largest magnitude of the m x n matrix, or nothing when an element is
// not a finite number.
std::optional<double> LargestFinite(const double* a, std::size_t count) {
    double largest = 0.0;
    for (std::size_t e = 0; e < count; ++e) {
        if (!std::isfinite(a[e])) return std::nullopt;
        largest = std::max(largest, std::fabs(a[e]));
    }
    return largest;
}

// The relative size below which a singular value of an m x n matrix cannot be
// told from zero: max(m, n) units of rounding of the largest, the customary
// bound of the rounding error the decomposition leaves in every singular value.
double RankTolerance(std::int32_t m, std::int32_t n) {
    return static_cast<double>(std::max(m, n)) * std::numeric_limits<double>::epsilon();
}

// The norms √(f² + g²) of a plane rotation whose squares stay normal numbers.
const double kSmallestSafeNorm = std::sqrt(std::numeric_limits<double>::min());
const double kLargestSafeNorm = std::sqrt(std::numeric_limits<double>::max());

// A sum of squares at least this large has lost nothing that matters to the
// subnormal range: a square below the smallest normal number is below the
// sum's rounding.
const double kSmallestExactSum = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();

// Turns x(first) .. x(last) into the vector of a Householder reflection and
// returns the norm of the entries, with the sign of x(first): the entries are
// divided by that norm and 1 is added to x(first). The sum of squares is taken
// unscaled, as the decomposition's norms are, while it keeps its digits. Below
// kSmallestExactSum the squares of entries that matter may have lost digits to,
// or vanished in, the subnormal range (a graded matrix beside an entry of
// ordinary size): the entries are then first scaled by a power of two, which is
// exact, so that neither the norm nor the division loses digits and the
// reflection stays orthogonal. A zero vector is left as it is and gives 0.
template <class Element>
double MakeReflection(int first, int last, Element x) {
    double sum = 0.0;
    for (int i = first; i <= last; ++i) sum += x(i) * x(i);
    int exponent = 0;
    if (sum < kSmallestExactSum) {
        double largest = 0.0;
        for (int i = first; i <= last; ++i) largest = std::max(largest, std::fabs(x(i)));
        if (largest == 0.0) return 0.0;
        std::frexp(largest, &exponent);
        sum = 0.0;
        for (int i = first; i <= last; ++i) {
            x(i) = std::ldexp(x(i), -exponent);
            sum += x(i) * x(i);
        }
    }
    double norm = std::sqrt(sum);
    if (norm == 0.0) return 0.0;
    if (x(first) != 0.0) norm = std::copysign(norm, x(first));
    for (int i = first; i <= last; ++i) x(i) = x(i) / norm;
    x(first) = 1.0 + x(first);
    return std::ldexp(norm, exponent);
}

}  // namespace

void Sss(double& f, double& g, double& cs, double& sn) {
    double r;
    if (std::fabs(f) + std::fabs(g) == 0.0) {
        cs = 1.0;
        sn = 0.0;
        r = 0.0;
    } else {
        // Unscaled, as the decomposition's norms are, while the squares are
        // normal numbers. Below that (or beyond the double range) f² + g²
        // loses its digits or becomes 0, and 0/0 would give the rotation NaN:
        // there the rotation is formed from the pair scaled by |f| + |g|, whose
        // norm is of order 1, so that cs² + sn² = 1 even when r itself is
        // subnormal and holds only a few digits.
        const double leading = std::fabs(f) > std::fabs(g) ? f : g;
        r = std::sqrt(f * f + g * g);
        if (!(r >= kSmallestSafeNorm) || r > kLargestSafeNorm) {
            const double scale = std::fabs(f) + std::fabs(g);
            const double fs = f / scale, gs = g / scale;
            double rs = std::sqrt(fs * fs + gs * gs);
            if (leading < 0.0) rs = -rs;
            cs = fs / rs;
            sn = gs / rs;
            r = scale * rs;
        } else {
            if (leading < 0.0) r = -r;
            cs = f / r;
            sn = g / r;
        }
    }
    double z = 1.0;
    if (std::fabs(f) > std::fabs(g)) z = sn;
    else if (cs != 0.0) z = 1.0 / cs;
    f = r;
    g = z;
}

std::int32_t Svd(double* a_, std::int32_t m_, std::int32_t n_, double* u_, double* v_, double eps, std::int32_t ka,
                 double* e_, double* s_, double* w_) {
    if (!ValidShapes({{m_, n_}, {m_, m_}, {n_, n_}}) || ka < std::max(m_, n_)) return kFailedStatus;
    // A matrix holding NaN or an infinity has no decomposition: refused before
    // anything is written (the iteration could not tell such values from
    // negligible ones and would never end).
    const std::optional<double> largest = LargestFinite(a_, Elements(m_, n_));
    if (!largest || !std::isfinite(eps)) return kFailedStatus;
    // A tolerance of 0 asks for exact convergence. In floating point a
    // superdiagonal element shrinks only until it is lost beside its
    // neighbours, and may then stay at a subnormal value for good instead of
    // reaching zero: every sweep budget would run out. Exact is taken to mean
    // exact to rounding, the tolerance of the rounding unit. (A negative
    // tolerance is taken as it stands: nothing is negligible, and the call
    // ends with its sweep budget spent.)
    if (eps == 0.0) eps = std::numeric_limits<double>::epsilon();
    const int exponent = ScalingExponent(*largest);
    if (exponent != 0)
        for (std::size_t e = 0; e < Elements(m_, n_); ++e) a_[e] = std::ldexp(a_[e], -exponent);
    const int M = m_, N = n_;
    const Matrix A(a_, M), U(u_, M), V(v_, N);
    auto S = [s_](int k) -> double& { return s_[k - 1]; };
    auto E = [e_](int k) -> double& { return e_[k - 1]; };
    auto W = [w_](int k) -> double& { return w_[k - 1]; };

    // 1. Householder reduction to upper bidiagonal form: column reflections
    // put the diagonal into S, row reflections the superdiagonal into E.
    const int nct = std::min(M - 1, N);
    const int nrt = std::max(0, std::min(N - 2, M));
    const int lu = std::max(nct, nrt);
    for (int l = 1; l <= lu; ++l) {
        const int lp1 = l + 1;
        if (l <= nct) {
            S(l) = -MakeReflection(l, M, [&](int i) -> double& { return A(i, l); });
        }
        for (int j = lp1; j <= N; ++j) {
            if (l <= nct && S(l) != 0.0) {
                double dot = 0.0;
                for (int i = l; i <= M; ++i) dot += A(i, l) * A(i, j);
                const double t = -dot / A(l, l);
                for (int i = l; i <= M; ++i) A(i, j) += t * A(i, l);
            }
            E(j) = A(l, j);  // row l, for the row reflection
        }
        if (l <= nct)
            for (int i = l; i <= M; ++i) U(i, l) = A(i, l);
        if (l <= nrt) {
            E(l) = -MakeReflection(lp1, N, [&](int i) -> double& { return E(i); });
            if (lp1 <= M && E(l) != 0.0) {
                for (int i = lp1; i <= M; ++i) W(i) = 0.0;
                for (int j = lp1; j <= N; ++j)
                    for (int i = lp1; i <= M; ++i) W(i) += E(j) * A(i, j);
                for (int j = lp1; j <= N; ++j) {
                    const double t = -E(j) / E(lp1);
                    for (int i = lp1; i <= M; ++i) A(i, j) += t * W(i);
                }
            }
            for (int i = lp1; i <= N; ++i) V(i, l) = E(i);
        }
    }

    // 2. The bidiagonal of order m.
    int m = std::min(N, M + 1);
    if (nct < N) S(nct + 1) = A(nct + 1, nct + 1);
    if (M < m) S(m) = 0.0;
    if (nrt + 1 < m) E(nrt + 1) = A(nrt + 1, m);
    E(m) = 0.0;

    // 3. U's first min(M, N) columns and all of V from the stored reflections,
    // applied backwards.
    const int ncu = std::min(M, N);
    for (int j = nct + 1; j <= ncu; ++j) {
        for (int i = 1; i <= M; ++i) U(i, j) = 0.0;
        U(j, j) = 1.0;
    }
    for (int l = nct; l >= 1; --l) {
        if (S(l) != 0.0) {
            for (int j = l + 1; j <= ncu; ++j) {
                double dot = 0.0;
                for (int i = l; i <= M; ++i) dot += U(i, l) * U(i, j) / U(l, l);
                const double t = -dot;
                for (int i = l; i <= M; ++i) U(i, j) += t * U(i, l);
            }
            for (int i = l; i <= M; ++i) U(i, l) = -U(i, l);
            U(l, l) = 1.0 + U(l, l);
            for (int i = 1; i < l; ++i) U(i, l) = 0.0;
        } else {
            for (int i = 1; i <= M; ++i) U(i, l) = 0.0;
            U(l, l) = 1.0;
        }
    }
    for (int l = N; l >= 1; --l) {
        const int lp1 = l + 1;
        if (l <= nrt && E(l) != 0.0) {
            for (int j = lp1; j <= N; ++j) {
                double dot = 0.0;
                for (int i = lp1; i <= N; ++i) dot += V(i, l) * V(i, j) / V(lp1, l);
                const double t = -dot;
                for (int i = lp1; i <= N; ++i) V(i, j) += t * V(i, l);
            }
        }
        for (int i = 1; i <= N; ++i) V(i, l) = 0.0;
        V(l, l) = 1.0;
    }

    // 4. A only receives the bidiagonal at the end.
    std::fill(a_, a_ + Elements(m_, n_), 0.0);

    // 5. Implicit-shift QR sweeps with deflation on the bidiagonal.
    const int mm = m;
    int budget = kSweepBudget;
    int passes = PassBudget(mm);
    std::int32_t status = 0;
    while (m > 0) {
        if (budget == 0 || passes == 0) {
            status = m;
            break;
        }
        --passes;
        // Negligible superdiagonal element E(l), scanning down from m - 1.
        int l = m - 1;
        for (; l >= 1; --l) {
            if (std::fabs(E(l)) <= eps * (std::fabs(S(l)) + std::fabs(S(l + 1)))) {
                E(l) = 0.0;
                break;
            }
        }
        int kase;
        if (l == m - 1) {
            kase = 4;  // S(m) has converged
        } else {
            // Negligible diagonal element S(ls), scanning down from m.
            int ls = m;
            for (; ls >= l + 1; --ls) {
                double t = 0.0;
                if (ls != m) t += std::fabs(E(ls));
                if (ls != l + 1) t += std::fabs(E(ls - 1));
                if (std::fabs(S(ls)) <= eps * t) {
                    S(ls) = 0.0;
                    break;
                }
            }
            if (ls == l) {
                kase = 3;  // QR sweep on S(l+1..m)
            } else if (ls == m) {
                kase = 1;  // deflate the negligible S(m)
            } else {
                kase = 2;  // split at the negligible S(ls)
                l = ls;
            }
        }
        ++l;

        double cs, sn;
        switch (kase) {
        case 1: {
            double f = E(m - 1);
            E(m - 1) = 0.0;
            for (int k = m - 1; k >= l; --k) {
                double t1 = S(k);
                Sss(t1, f, cs, sn);
                S(k) = t1;
                if (k != l) {
                    f = -sn * E(k - 1);
                    E(k - 1) = cs * E(k - 1);
                }
                Rotate(V.Column(k), V.Column(m), N, cs, sn);
            }
            break;
        }
        case 2: {
            double f = E(l - 1);
            E(l - 1) = 0.0;
            for (int k = l; k <= m; ++k) {
                double t1 = S(k);
                Sss(t1, f, cs, sn);
                S(k) = t1;
                f = -sn * E(k);
                E(k) = cs * E(k);
                if (k <= M) Rotate(U.Column(k), U.Column(l - 1), M, cs, sn);
            }
            break;
        }
        case 3: {
            // Shift from the trailing 2 x 2 block, on values scaled to the
            // largest of the block's elements and of the sweep's first ones.
            const double scale =
                std::max({std::fabs(S(m)), std::fabs(S(m - 1)), std::fabs(E(m - 1)), std::fabs(S(l)), std::fabs(E(l))});
            const double sm = S(m) / scale;
            const double smm1 = S(m - 1) / scale;
            const double emm1 = E(m - 1) / scale;
            const double sl = S(l) / scale;
            const double el = E(l) / scale;
            const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
            const double c = (sm * emm1) * (sm * emm1);
            double shift = 0.0;
            if (!(b == 0.0 && c == 0.0)) {
                double r = std::sqrt(b * b + c);
                if (b <= 0.0) r = -r;
                shift = c / (b + r);
            }
            // The shift is subtracted, so the sweep is shifted by sm^2 + shift,
            // the mirror image about sm^2 of the eigenvalue nearer sm^2 of the
            // trailing 2 x 2 of B*B^T (sm^2 - shift, the Wilkinson shift that
            // the engine's single-precision decomposition takes); it is kept
            // because every decomposition the library has returned was computed
            // with it, and it converges all the same, since both values close in
            // on the same singular value as E(m-1) shrinks (only nearly equal
            // singular values can hold it off, and the sweep budget reports that).
            double f = (sl + sm) * (sl - sm) - shift;
            double g = sl * el;
            // Chase the bulge down the bidiagonal.
            for (int k = l; k <= m - 1; ++k) {
                Sss(f, g, cs, sn);
                if (k != l) E(k - 1) = f;
                f = cs * S(k) + sn * E(k);
                E(k) = cs * E(k) - sn * S(k);
                g = sn * S(k + 1);
                S(k + 1) = cs * S(k + 1);
                Rotate(V.Column(k), V.Column(k + 1), N, cs, sn);
                Sss(f, g, cs, sn);
                S(k) = f;
                f = cs * E(k) + sn * S(k + 1);
                S(k + 1) = -sn * E(k) + cs * S(k + 1);
                g = sn * E(k + 1);
                E(k + 1) = cs * E(k + 1);
                if (k < M) Rotate(U.Column(k), U.Column(k + 1), M, cs, sn);
            }
            E(m - 1) = f;
            --budget;
            break;
        }
        default: {
            // S(l) has converged: make it non-negative and move it down past
            // every strictly larger value found after it.
            if (S(l) < 0.0) {
                S(l) = -S(l);
                double* column = V.Column(l);
                for (int i = 0; i < N; ++i) column[i] = -column[i];
            }
            while (l != mm && S(l) < S(l + 1)) {
                std::swap(S(l), S(l + 1));
                if (l < N) SwapColumns(V.Column(l), V.Column(l + 1), N);
                if (l < M) SwapColumns(U.Column(l), U.Column(l + 1), M);
                ++l;
            }
            budget = kSweepBudget;
            passes = PassBudget(mm);
            --m;
            break;
        }
        }
    }

    // The singular values of a scaled matrix are scaled back. Values beyond
    // the double range are a failure, never infinite values under L = 0; so is
    // a largest value so deep in the subnormal range that the spacing of
    // subnormal numbers exceeds the tolerance relative to it: it would keep
    // fewer digits than the decomposition promises (smaller values beside it
    // are negligible whatever digits they keep).
    if (exponent != 0) {
        bool representable = true;
        double largest = 0.0;
        for (int j = 1; j <= ncu; ++j) {
            S(j) = std::ldexp(S(j), exponent);
            E(j) = std::ldexp(E(j), exponent);
            representable = representable && std::isfinite(S(j)) && std::isfinite(E(j));
            largest = std::max(largest, std::fabs(S(j)));
        }
        if (largest > 0.0 && largest * std::fabs(eps) < std::numeric_limits<double>::denorm_min())
            representable = false;
        if (!representable) status = std::max(status, kFailedStatus);
    }

    // 6. The bidiagonal into A, V transposed in place.
    for (int j = 1; j <= ncu; ++j) A(j, j) = S(j);
    for (int j = 1; j < ncu; ++j) A(j, j + 1) = E(j);
    if (M < N) A(M, M + 1) = E(M);
    for (int i = 1; i <= N; ++i)
        for (int j = i + 1; j <= N; ++j) std::swap(V(i, j), V(j, i));
    return status;
}

std::int32_t GetUav(double* u, double* a, double* v, std::int32_t m, std::int32_t n) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return kFailedStatus;
    try {
        SvdWork work(WorkSize(m, n));
        return Svd(a, m, n, u, v, kUavTolerance, work.size, work.e.data(), work.s.data(), work.w.data());
    } catch (const std::bad_alloc&) {
        ConsoleLine(kNoMemoryMessage);
        return kFailedStatus;
    }
}

std::int32_t GetAInv(double* a, std::int32_t m, std::int32_t n, double* ainv) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return kFailedStatus;
    std::vector<double> u, v;
    std::int32_t status;
    try {
        u.resize(Elements(m, m));
        v.resize(Elements(n, n));
        SvdWork work(WorkSize(m, n));
        status =
            Svd(a, m, n, u.data(), v.data(), kInverseTolerance, work.size, work.e.data(), work.s.data(), work.w.data());
    } catch (const std::bad_alloc&) {
        ConsoleLine(kNoMemoryMessage);
        return kFailedStatus;
    }
    if (status != 0) return status;

    // AINV(i, j) = sum_k V(k, i) / s_k * U(j, k), V held transposed, over the
    // singular values above the rounding level of the largest. The zero
    // singular values of a rank-deficient matrix come back as rounding debris
    // anywhere below that level (1e-25 or 1e-300 of the largest alike): none of
    // their digits is the matrix's, and dividing by them gives elements up to
    // their reciprocal and a matrix that fails every Penrose condition. Their
    // directions are left out, as those of exact zeros are. A matrix whose
    // singular values all lie above that level keeps every one of them.
    const Matrix A(a, m), U(u.data(), m), V(v.data(), n), AINV(ainv, n);
    const int kmax = std::min(m, n);
    const double level = RankTolerance(m, n) * A(1, 1);
    const auto kept = [&](int k) { return A(k, k) > level; };
    const auto element = [&](int i, int j) {
        double sum = 0.0;
        for (int k = 1; k <= kmax; ++k)
            if (kept(k)) sum += (V(k, i) / A(k, k)) * U(j, k);
        return sum;
    };
    // A singular value so small that its reciprocal leaves the double range
    // gives no pseudo-inverse. The sum over k of max|V(k, .)| / s_k *
    // max|U(., k)| bounds every element and every partial sum; only when that
    // bound is not comfortably finite are the elements formed once to check.
    double bound = 0.0;
    for (int k = 1; k <= kmax; ++k) {
        if (!kept(k)) continue;
        double vk = 0.0, uk = 0.0;
        for (int i = 1; i <= n; ++i) vk = std::max(vk, std::fabs(V(k, i)));
        for (int j = 1; j <= m; ++j) uk = std::max(uk, std::fabs(U(j, k)));
        bound += vk / A(k, k) * uk;
    }
    if (!(bound < std::numeric_limits<double>::max() / 4))
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                if (!std::isfinite(element(i, j))) return kFailedStatus;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) AINV(i, j) = element(i, j);
    return 0;
}

int ResolvableRank(const double* s, std::int32_t m, std::int32_t n) {
    const ColumnMajor<const double> S(s, m);
    const double cutoff = kResolvableRatio * S(1, 1);
    int rank = 0;
    while (rank < std::min(m, n) && S(rank + 1, rank + 1) > cutoff) ++rank;
    return rank;
}

bool BrMul(const double* a, const double* b, std::int32_t m, std::int32_t n, std::int32_t k, double* c) {
    if (!ValidShapes({{m, n}, {n, k}, {m, k}})) return false;
    const ColumnMajor<const double> A(a, m), B(b, n);
    const Matrix C(c, m);
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= k; ++j) {
            C(i, j) = 0.0;
            for (int l = 1; l <= n; ++l) C(i, j) += A(i, l) * B(l, j);
        }
    }
    return true;
}

void CheckSvd(double* a, std::int32_t m, std::int32_t n) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return;
    if (!AllFinite(a, Elements(m, n))) {
        ConsoleLine("CHECK_SVD: the matrix holds a value that is not a finite number; nothing is decomposed");
        return;
    }
    std::vector<double> u, v, ap, ua;
    std::optional<SvdWork> work;
    try {
        u.resize(Elements(m, m));  // columns the decomposition leaves unwritten show as 0
        v.resize(Elements(n, n));
        ap.resize(Elements(n, m));
        ua.resize(Elements(m, n));
        work.emplace(WorkSize(m, n));
    } catch (const std::bad_alloc&) {
        ConsoleLine(kNoMemoryMessage);
        return;
    }

    const FortranFormat rows("(1X,100D15.6)");
    FortranDiagnosticFile file("SVD_CHECK.DAT");
    file.Line("");
    file.Line(" MATRIX A:");
    file.MatrixRows(rows, a, m, n);
    const std::int32_t status =
        Svd(a, m, n, u.data(), v.data(), kUavTolerance, work->size, work->e.data(), work->s.data(), work->w.data());
    file.Line("SVD");
    file.Record({"L=", status});
    file.Line("");
    file.Line("MATRIX U:");
    file.MatrixRows(rows, u.data(), m, m);
    file.Line("");
    file.Line(" MATRIX A:");
    file.MatrixRows(rows, a, m, n);
    file.Line("");
    file.Line(" MATRIX V:");
    file.MatrixRows(rows, v.data(), n, n);

    BrMul(u.data(), a, m, m, n, ua.data());
    BrMul(ua.data(), v.data(), m, n, n, a);
    file.Line("");
    file.Line(" MATRIX UAV(==A)");
    file.MatrixRows(rows, a, m, n);

    file.Line("");
    file.Line(" MATRIX A+:");
    GetAInv(a, m, n, ap.data());
    file.MatrixRows(rows, ap.data(), n, m);

    GetAInv(ap.data(), n, m, a);
    file.Line("");
    file.Line(" MATRIX A++:");
    file.MatrixRows(rows, a, m, n);
}

}  // namespace zelt::inversion

using namespace zelt;
using namespace zelt::inversion;

// The status is preset to failure, so that no path leaves a caller's zero.
ZELT_EXPORT void SVD(double* A, const std::int32_t* M, const std::int32_t* N, double* U, double* V, std::int32_t* L,
                     const double* EPS, const std::int32_t* KA, double* E, double* S, double* W) {
    zelt::RunAtBoundary([&] {
        *L = kFailedStatus;
        *L = Svd(A, *M, *N, U, V, *EPS, *KA, E, S, W);
    });
}
ZELT_DECORATED(SVD, 44)

ZELT_EXPORT void GET_UAV(double* U, double* A, double* V, const std::int32_t* M, const std::int32_t* N,
                         std::int32_t* L) {
    zelt::RunAtBoundary([&] {
        *L = kFailedStatus;
        *L = GetUav(U, A, V, *M, *N);
    });
}
ZELT_DECORATED(GET_UAV, 24)

ZELT_EXPORT void GET_A_INV(double* A, const std::int32_t* M, const std::int32_t* N, double* AINV, std::int32_t* L) {
    zelt::RunAtBoundary([&] {
        *L = kFailedStatus;
        *L = GetAInv(A, *M, *N, AINV);
    });
}
ZELT_DECORATED(GET_A_INV, 20)

ZELT_EXPORT void BRMUL(const double* A, const double* B, const std::int32_t* M, const std::int32_t* N,
                       const std::int32_t* K, double* C) {
    // The product is formed aside and written only when its factors and all
    // of its elements are finite.
    zelt::RunAtBoundary([&] {
        const std::int32_t m = *M, n = *N, k = *K;
        if (!ValidShapes({{m, n}, {n, k}, {m, k}}) || !zelt::AllFinite(A, Elements(m, n)) ||
            !zelt::AllFinite(B, Elements(n, k)))
            return;
        std::vector<double> c(Elements(m, k));
        if (BrMul(A, B, m, n, k, c.data()) && zelt::AllFinite(c.data(), c.size())) std::copy(c.begin(), c.end(), C);
    });
}
ZELT_DECORATED(BRMUL, 24)

ZELT_EXPORT void CHECK_SVD(double* A, const std::int32_t* M, const std::int32_t* N) {
    zelt::RunAtBoundary([&] { CheckSvd(A, *M, *N); });
}
ZELT_DECORATED(CHECK_SVD, 12)
