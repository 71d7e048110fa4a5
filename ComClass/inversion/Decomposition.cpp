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

namespace {

// The arrays of one decomposition in the library's 1-based terms: the matrix
// A (M x N), U (M x M) and V (N x N), column-major, and the work vectors S
// (the diagonal of the bidiagonal), E (its superdiagonal) and W (scratch).
struct SvdArrays {
    SvdArrays(double* a, int m, int n, double* u, double* v, double* e, double* s, double* w)
        : M(m), N(n), A(a, m), U(u, m), V(v, n), s_(s), e_(e), w_(w) {}
    double& S(int k) const { return s_[k - 1]; }
    double& E(int k) const { return e_[k - 1]; }
    double& W(int k) const { return w_[k - 1]; }

    const int M, N;
    const Matrix A, U, V;

private:
    double* s_;
    double* e_;
    double* w_;
};

// The tolerance the iteration works with. A tolerance of 0 asks for exact
// convergence. In floating point a superdiagonal element shrinks only until it
// is lost beside its neighbours, and may then stay at a subnormal value for
// good instead of reaching zero: every sweep budget would run out. Exact is
// taken to mean exact to rounding, the tolerance of the rounding unit. (A
// negative tolerance is taken as it stands: nothing is negligible, and the
// call ends with its sweep budget spent.)
double WorkingTolerance(double eps) { return eps == 0.0 ? std::numeric_limits<double>::epsilon() : eps; }

// Scaling before: a matrix whose largest magnitude lies outside the bounds of
// ScalingExponent is divided by a power of two, which is exact; returns the
// exponent the singular values are to be multiplied back by (0: unscaled).
int ScaleIntoRange(double* a, std::size_t count, double largest) {
    const int exponent = ScalingExponent(largest);
    if (exponent != 0)
        for (std::size_t e = 0; e < count; ++e) a[e] = std::ldexp(a[e], -exponent);
    return exponent;
}

// The number of Householder reflections of the reduction: from the left on
// columns 1..columns, from the right on rows 1..rows.
struct Reflections {
    int columns;
    int rows;
};

// Applies the reflection stored in column l of A (from row l down, pivot
// A(l, l) = 1 + |x(l)|/||x||) to column j: the reflection's factor 2/(v'v) is
// 1/A(l, l) for a vector scaled so.
void ReflectColumn(const Matrix& A, int M, int l, int j) {
    double dot = 0.0;
    for (int i = l; i <= M; ++i) dot += A(i, l) * A(i, j);
    const double t = -dot / A(l, l);
    for (int i = l; i <= M; ++i) A(i, j) += t * A(i, l);
}

// The row reflection of step l: turns row l right of the superdiagonal (held
// in E(l+1..N)) into a reflection vector, E(l) the negated norm, applies it to
// rows l+1..M of A from the right (W gathers A times the vector) and stores
// the vector in column l of V.
void ReflectRow(const SvdArrays& x, int l) {
    const int M = x.M, N = x.N, lp1 = l + 1;
    x.E(l) = -MakeReflection(lp1, N, [&](int i) -> double& { return x.E(i); });
    if (lp1 <= M && x.E(l) != 0.0) {
        for (int i = lp1; i <= M; ++i) x.W(i) = 0.0;
        for (int j = lp1; j <= N; ++j)
            for (int i = lp1; i <= M; ++i) x.W(i) += x.E(j) * x.A(i, j);
        for (int j = lp1; j <= N; ++j) {
            const double t = -x.E(j) / x.E(lp1);
            for (int i = lp1; i <= M; ++i) x.A(i, j) += t * x.W(i);
        }
    }
    for (int i = lp1; i <= N; ++i) x.V(i, l) = x.E(i);
}

// Householder reduction to upper bidiagonal form, alternating a reflection
// from the left (zeroing column l below the diagonal; S(l) the negated norm,
// the vector kept in column l of U) and one from the right (zeroing row l
// beyond the superdiagonal). The norms are unscaled sums of squares, except
// where MakeReflection guards them against the subnormal range.
Reflections ReduceToBidiagonal(const SvdArrays& x) {
    const int M = x.M, N = x.N;
    const Reflections r{std::min(M - 1, N), std::max(0, std::min(N - 2, M))};
    const int steps = std::max(r.columns, r.rows);
    for (int l = 1; l <= steps; ++l) {
        if (l <= r.columns) {
            x.S(l) = -MakeReflection(l, M, [&](int i) -> double& { return x.A(i, l); });
        }
        for (int j = l + 1; j <= N; ++j) {
            if (l <= r.columns && x.S(l) != 0.0) ReflectColumn(x.A, M, l, j);
            x.E(j) = x.A(l, j);  // row l, for the row reflection
        }
        if (l <= r.columns)
            for (int i = l; i <= M; ++i) x.U(i, l) = x.A(i, l);
        if (l <= r.rows) ReflectRow(x, l);
    }
    return r;
}

// The bidiagonal of order min(N, M + 1) in S and E: the elements the
// reflections left in A, a zero last diagonal for a wide matrix and a zero
// last superdiagonal. Returns the order.
int CompleteBidiagonal(const SvdArrays& x, const Reflections& r) {
    const int order = std::min(x.N, x.M + 1);
    if (r.columns < x.N) x.S(r.columns + 1) = x.A(r.columns + 1, r.columns + 1);
    if (x.M < order) x.S(order) = 0.0;
    if (r.rows + 1 < order) x.E(r.rows + 1) = x.A(r.rows + 1, order);
    x.E(order) = 0.0;
    return order;
}

// U's first min(M, N) columns from the stored column reflections, the last
// applied first to unit columns. The reflection's factor is divided into the
// dot product term by term, as U(l, l) is its pivot.
void AccumulateU(const SvdArrays& x, const Reflections& r) {
    const int M = x.M, ncu = std::min(x.M, x.N);
    const Matrix& U = x.U;
    for (int j = r.columns + 1; j <= ncu; ++j) {
        for (int i = 1; i <= M; ++i) U(i, j) = 0.0;
        U(j, j) = 1.0;
    }
    for (int l = r.columns; l >= 1; --l) {
        if (x.S(l) != 0.0) {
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
}

// All N columns of V from the stored row reflections, the last applied first
// to unit columns; the vector of reflection l starts in row l + 1.
void AccumulateV(const SvdArrays& x, const Reflections& r) {
    const int N = x.N;
    const Matrix& V = x.V;
    for (int l = N; l >= 1; --l) {
        const int lp1 = l + 1;
        if (l <= r.rows && x.E(l) != 0.0) {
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
}

// What the split test finds in the active block ending at row m, and the
// first row l of the part the next step works on.
enum class Step { DeflateLast, SplitInner, Sweep, Converged };
struct Split {
    Step step;
    int l;
};

// The split test. Scanning up from m - 1, the first superdiagonal element
// negligible beside its two diagonal neighbours, |E(l)| <= eps*(|S(l)| +
// |S(l+1)|), is set to 0 and bounds the block from above; when it is E(m-1),
// S(m) has converged. Otherwise, scanning up from m inside the block, a
// diagonal element negligible beside its superdiagonal neighbours is set to
// 0: S(m) is deflated, an inner one splits the block, and with none the block
// gets a QR sweep.
Split FindSplit(const SvdArrays& x, int m, double eps) {
    int l = m - 1;
    for (; l >= 1; --l) {
        if (std::fabs(x.E(l)) <= eps * (std::fabs(x.S(l)) + std::fabs(x.S(l + 1)))) {
            x.E(l) = 0.0;
            break;
        }
    }
    if (l == m - 1) return {Step::Converged, l + 1};
    int ls = m;
    for (; ls >= l + 1; --ls) {
        double t = 0.0;
        if (ls != m) t += std::fabs(x.E(ls));
        if (ls != l + 1) t += std::fabs(x.E(ls - 1));
        if (std::fabs(x.S(ls)) <= eps * t) {
            x.S(ls) = 0.0;
            break;
        }
    }
    if (ls == l) return {Step::Sweep, l + 1};
    if (ls == m) return {Step::DeflateLast, l + 1};
    return {Step::SplitInner, ls + 1};
}

// S(m) is negligible: rotations from the right chase E(m-1) up and out of the
// block l..m, applied to V.
void DeflateNegligibleLast(const SvdArrays& x, int l, int m) {
    double cs, sn;
    double f = x.E(m - 1);
    x.E(m - 1) = 0.0;
    for (int k = m - 1; k >= l; --k) {
        double t1 = x.S(k);
        Sss(t1, f, cs, sn);
        x.S(k) = t1;
        if (k != l) {
            f = -sn * x.E(k - 1);
            x.E(k - 1) = cs * x.E(k - 1);
        }
        Rotate(x.V.Column(k), x.V.Column(m), x.N, cs, sn);
    }
}

// S(l-1) is negligible: rotations from the left chase E(l-1) down and out of
// the block l..m, applied to U, which splits the block at l - 1.
void SplitAtNegligibleDiagonal(const SvdArrays& x, int l, int m) {
    double cs, sn;
    double f = x.E(l - 1);
    x.E(l - 1) = 0.0;
    for (int k = l; k <= m; ++k) {
        double t1 = x.S(k);
        Sss(t1, f, cs, sn);
        x.S(k) = t1;
        f = -sn * x.E(k);
        x.E(k) = cs * x.E(k);
        if (k <= x.M) Rotate(x.U.Column(k), x.U.Column(l - 1), x.M, cs, sn);
    }
}

// The shift of a sweep on the block l..m, from the trailing 2 x 2 block, on
// values scaled to the largest of the block's elements and of the sweep's
// first ones (so that neither squares nor products overflow). The sweep
// starts from f = (sl + sm)(sl - sm) - shift, g = sl*el.
//
// The shift is subtracted, so the sweep is shifted by sm^2 + shift, the
// mirror image about sm^2 of the eigenvalue nearer sm^2 of the trailing 2 x 2
// of B*B^T (sm^2 - shift, the Wilkinson shift that the engine's
// single-precision decomposition takes); it is kept because every
// decomposition the library has returned was computed with it, and it
// converges all the same, since both values close in on the same singular
// value as E(m-1) shrinks (only nearly equal singular values can hold it off,
// and the sweep budget reports that).
std::pair<double, double> SweepStart(const SvdArrays& x, int l, int m) {
    const double scale = std::max(
        {std::fabs(x.S(m)), std::fabs(x.S(m - 1)), std::fabs(x.E(m - 1)), std::fabs(x.S(l)), std::fabs(x.E(l))});
    const double sm = x.S(m) / scale;
    const double smm1 = x.S(m - 1) / scale;
    const double emm1 = x.E(m - 1) / scale;
    const double sl = x.S(l) / scale;
    const double el = x.E(l) / scale;
    const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
    const double c = (sm * emm1) * (sm * emm1);
    double shift = 0.0;
    if (!(b == 0.0 && c == 0.0)) {
        double r = std::sqrt(b * b + c);
        if (b <= 0.0) r = -r;
        shift = c / (b + r);
    }
    return {(sl + sm) * (sl - sm) - shift, sl * el};
}

// One implicit-shift QR sweep on the block l..m: a rotation from the right
// makes a bulge below the diagonal, one from the left moves it above, and so
// down the bidiagonal (rotations applied to V and to U's first M columns).
void QrSweep(const SvdArrays& x, int l, int m) {
    double cs, sn;
    auto [f, g] = SweepStart(x, l, m);
    for (int k = l; k <= m - 1; ++k) {
        Sss(f, g, cs, sn);
        if (k != l) x.E(k - 1) = f;
        f = cs * x.S(k) + sn * x.E(k);
        x.E(k) = cs * x.E(k) - sn * x.S(k);
        g = sn * x.S(k + 1);
        x.S(k + 1) = cs * x.S(k + 1);
        Rotate(x.V.Column(k), x.V.Column(k + 1), x.N, cs, sn);
        Sss(f, g, cs, sn);
        x.S(k) = f;
        f = cs * x.E(k) + sn * x.S(k + 1);
        x.S(k + 1) = -sn * x.E(k) + cs * x.S(k + 1);
        g = sn * x.E(k + 1);
        x.E(k + 1) = cs * x.E(k + 1);
        if (k < x.M) Rotate(x.U.Column(k), x.U.Column(k + 1), x.M, cs, sn);
    }
    x.E(m - 1) = f;
}

// S(l) has converged: make it non-negative (negating V's column) and move it
// down past every strictly larger value converged after it, up to the order
// the iteration started with, so that the values end in descending order.
void AcceptConverged(const SvdArrays& x, int l, int order) {
    if (x.S(l) < 0.0) {
        x.S(l) = -x.S(l);
        double* column = x.V.Column(l);
        for (int i = 0; i < x.N; ++i) column[i] = -column[i];
    }
    while (l != order && x.S(l) < x.S(l + 1)) {
        std::swap(x.S(l), x.S(l + 1));
        if (l < x.N) SwapColumns(x.V.Column(l), x.V.Column(l + 1), x.N);
        if (l < x.M) SwapColumns(x.U.Column(l), x.U.Column(l + 1), x.M);
        ++l;
    }
}

// QR sweeps allowed for one singular value.
constexpr int kSweepBudget = 60;

// Every pass of the iteration loop counts against this budget, which, like
// the sweep budget, is restored whenever a singular value converges. In
// finite arithmetic the passes between two sweeps that only split or deflate
// the bidiagonal are at most one per position of the block (each split lies
// strictly below the one before), so a value that converges within its
// sweeps never comes near it; it ends the loop should that ever not hold.
int PassBudget(int order) { return (kSweepBudget + 1) * (order + 1); }

// The budget of the iteration: kSweepBudget QR sweeps, and PassBudget passes
// of the loop, for each singular value; both are restored whenever one
// converges. Deflations and splits spend passes only.
class IterationBudget {
public:
    explicit IterationBudget(int order) : order_(order) { Restore(); }
    bool Spent() const { return sweeps_ == 0 || passes_ == 0; }
    void CountPass() { --passes_; }
    void CountSweep() { --sweeps_; }
    void Restore() {
        sweeps_ = kSweepBudget;
        passes_ = PassBudget(order_);
    }

private:
    int order_;
    int sweeps_ = 0;
    int passes_ = 0;
};

// Implicit-shift QR iteration with deflation on the bidiagonal of the given
// order, until every singular value has converged (returns 0) or the budget
// of one runs out (returns the number still open). Each pass finds the active
// block by the split test and takes one step on it.
std::int32_t IterateToConvergence(const SvdArrays& x, int order, double eps) {
    IterationBudget budget(order);
    int m = order;
    while (m > 0) {
        if (budget.Spent()) return m;
        budget.CountPass();
        const Split split = FindSplit(x, m, eps);
        switch (split.step) {
        case Step::DeflateLast:
            DeflateNegligibleLast(x, split.l, m);
            break;
        case Step::SplitInner:
            SplitAtNegligibleDiagonal(x, split.l, m);
            break;
        case Step::Sweep:
            QrSweep(x, split.l, m);
            budget.CountSweep();
            break;
        case Step::Converged:
            AcceptConverged(x, split.l, order);
            budget.Restore();
            --m;
            break;
        }
    }
    return 0;
}

// Scaling after: the singular values (and superdiagonal) of a scaled matrix
// multiplied back by 2^exponent. False when they cannot be held: values
// beyond the double range, never infinite values under L = 0; or a largest
// value so deep in the subnormal range that the spacing of subnormal numbers
// exceeds the tolerance relative to it: it would keep fewer digits than the
// decomposition promises (smaller values beside it are negligible whatever
// digits they keep).
bool ScaleBack(const SvdArrays& x, int count, int exponent, double eps) {
    bool representable = true;
    double largest = 0.0;
    for (int j = 1; j <= count; ++j) {
        x.S(j) = std::ldexp(x.S(j), exponent);
        x.E(j) = std::ldexp(x.E(j), exponent);
        representable = representable && std::isfinite(x.S(j)) && std::isfinite(x.E(j));
        largest = std::max(largest, std::fabs(x.S(j)));
    }
    if (largest > 0.0 && largest * std::fabs(eps) < std::numeric_limits<double>::denorm_min()) representable = false;
    return representable;
}

// The return form: the diagonal and superdiagonal into the zeroed A (with
// A(M, M+1) for a wide matrix), V transposed in place.
void WriteReturnForm(const SvdArrays& x) {
    const int M = x.M, N = x.N, ncu = std::min(M, N);
    for (int j = 1; j <= ncu; ++j) x.A(j, j) = x.S(j);
    for (int j = 1; j < ncu; ++j) x.A(j, j + 1) = x.E(j);
    if (M < N) x.A(M, M + 1) = x.E(M);
    for (int i = 1; i <= N; ++i)
        for (int j = i + 1; j <= N; ++j) std::swap(x.V(i, j), x.V(j, i));
}

}  // namespace

std::int32_t Svd(double* a, std::int32_t m, std::int32_t n, double* u, double* v, double eps, std::int32_t ka,
                 double* e, double* s, double* w) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}}) || ka < std::max(m, n)) return kFailedStatus;
    // A matrix holding NaN or an infinity has no decomposition: refused before
    // anything is written (the iteration could not tell such values from
    // negligible ones and would never end).
    const std::optional<double> largest = LargestFinite(a, Elements(m, n));
    if (!largest || !std::isfinite(eps)) return kFailedStatus;
    eps = WorkingTolerance(eps);
    const int exponent = ScaleIntoRange(a, Elements(m, n), *largest);
    const SvdArrays x(a, m, n, u, v, e, s, w);

    const Reflections reflections = ReduceToBidiagonal(x);
    const int order = CompleteBidiagonal(x, reflections);
    AccumulateU(x, reflections);
    AccumulateV(x, reflections);
    std::fill(a, a + Elements(m, n), 0.0);  // A only receives the bidiagonal at the end

    std::int32_t status = IterateToConvergence(x, order, eps);
    if (exponent != 0 && !ScaleBack(x, std::min(m, n), exponent, eps)) status = std::max(status, kFailedStatus);
    WriteReturnForm(x);
    return status;
}

std::int32_t DecomposeWith(double* u, double* a, double* v, std::int32_t m, std::int32_t n, double eps) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return kFailedStatus;
    try {
        SvdWork work(WorkSize(m, n));
        return Svd(a, m, n, u, v, eps, work.size, work.e.data(), work.s.data(), work.w.data());
    } catch (const std::bad_alloc&) {
        ConsoleLine(kNoMemoryMessage);
        return kFailedStatus;
    }
}

std::int32_t GetUav(double* u, double* a, double* v, std::int32_t m, std::int32_t n) {
    return DecomposeWith(u, a, v, m, n, kUavTolerance);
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
    const int rank = RoundingRank(a, m, n);
    const auto element = [&](int i, int j) {
        double sum = 0.0;
        for (int k = 1; k <= rank; ++k) sum += (V(k, i) / A(k, k)) * U(j, k);
        return sum;
    };
    // A singular value so small that its reciprocal leaves the double range
    // gives no pseudo-inverse. The sum over k of max|V(k, .)| / s_k *
    // max|U(., k)| bounds every element and every partial sum; only when that
    // bound is not comfortably finite are the elements formed once to check.
    double bound = 0.0;
    for (int k = 1; k <= rank; ++k) {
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

double RankTolerance(std::int32_t m, std::int32_t n) {
    return static_cast<double>(std::max(m, n)) * std::numeric_limits<double>::epsilon();
}

int RankAbove(const double* s, std::int32_t m, std::int32_t n, double ratio) {
    const ColumnMajor<const double> S(s, m);
    const double cutoff = ratio * S(1, 1);
    int rank = 0;
    while (rank < std::min(m, n) && S(rank + 1, rank + 1) > cutoff) ++rank;
    return rank;
}

int ResolvableRank(const double* s, std::int32_t m, std::int32_t n) { return RankAbove(s, m, n, kResolvableRatio); }

int RoundingRank(const double* s, std::int32_t m, std::int32_t n) { return RankAbove(s, m, n, RankTolerance(m, n)); }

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
