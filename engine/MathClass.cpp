#include "engine/MathClass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace zelt {

namespace {

// QR sweeps allowed for one singular value; each converged value restores it.
constexpr int kSweepBudget = 60;

// The magnitude of the first argument with the sign of the second, 0 counting
// as positive.
float WithSignOf(float magnitude, float reference) {
    return reference < 0.0f ? -std::fabs(magnitude) : std::fabs(magnitude);
}

// Columns j and k (from 0) of a row-major matrix with `rows` rows and `cols`
// columns: x := c·x + s·y, y := c·y − s·x. The identity rotation is skipped.
void RotateColumns(float* x, int rows, int cols, int j, int k, float c, float s) {
    if (c == 1.0f && s == 0.0f) return;
    for (int i = 0; i < rows; ++i) {
        float* row = x + static_cast<std::ptrdiff_t>(i) * cols;
        const float xj = row[j];
        const float xk = row[k];
        row[j] = c * xj + s * xk;
        row[k] = c * xk - s * xj;
    }
}

void SwapColumns(float* x, int rows, int cols, int j, int k) {
    for (int i = 0; i < rows; ++i) {
        float* row = x + static_cast<std::ptrdiff_t>(i) * cols;
        std::swap(row[j], row[k]);
    }
}

// The arrays of one decomposition, indices from 1 as in the bidiagonalisation
// literature: the m × n matrix a, U (m × m) and V (n × n), row-major, and the
// work vectors s (the diagonal of the bidiagonal), e (its superdiagonal) and
// w (scratch), each used from element 1.
struct SvdArrays {
    float& A(int i, int j) const { return a[static_cast<std::ptrdiff_t>(i - 1) * n + (j - 1)]; }
    float& U(int i, int j) const { return u[static_cast<std::ptrdiff_t>(i - 1) * m + (j - 1)]; }
    float& V(int i, int j) const { return v[static_cast<std::ptrdiff_t>(i - 1) * n + (j - 1)]; }

    float* a;
    float* u;
    float* v;
    int m;
    int n;
    float* s;
    float* e;
    float* w;
};

// The number of Householder reflections of the reduction: from the left on
// columns 1..columns, from the right on rows 1..rows.
struct Reflections {
    int columns;
    int rows;
};

// The column reflection of step l: column l from row l down becomes the
// reflection vector, scaled so that its pivot is 1 + |x_l|/‖x‖, and s_l the
// negated norm (with the sign of the pivot); a zero column is left as it is.
void MakeColumnReflection(const SvdArrays& x, int l) {
    float* s = x.s;
    float norm2 = 0.0f;
    for (int i = l; i <= x.m; ++i) norm2 = norm2 + x.A(i, l) * x.A(i, l);
    s[l] = std::sqrt(norm2);
    if (s[l] != 0.0f) {
        if (x.A(l, l) != 0.0f) s[l] = WithSignOf(s[l], x.A(l, l));
        for (int i = l; i <= x.m; ++i) x.A(i, l) = x.A(i, l) / s[l];
        x.A(l, l) = 1.0f + x.A(l, l);
    }
    s[l] = -s[l];
}

// Applies the reflection in column l to column j; for a vector scaled as
// above the reflection's factor 2/(vᵀv) is 1/pivot.
void ReflectColumn(const SvdArrays& x, int l, int j) {
    float t = 0.0f;
    for (int i = l; i <= x.m; ++i) t = t + x.A(i, l) * x.A(i, j);
    t = -t / x.A(l, l);
    for (int i = l; i <= x.m; ++i) x.A(i, j) = x.A(i, j) + t * x.A(i, l);
}

// The row reflection of step l: row l right of the superdiagonal (held in
// e_(l+1..n)) becomes the reflection vector and e_l the negated norm; it is
// applied to rows l+1..m of a from the right (w gathers a times the vector)
// and stored in column l of V.
void ReflectRow(const SvdArrays& x, int l) {
    float* e = x.e;
    float* w = x.w;
    float norm2 = 0.0f;
    for (int j = l + 1; j <= x.n; ++j) norm2 = norm2 + e[j] * e[j];
    e[l] = std::sqrt(norm2);
    if (e[l] != 0.0f) {
        if (e[l + 1] != 0.0f) e[l] = WithSignOf(e[l], e[l + 1]);
        for (int j = l + 1; j <= x.n; ++j) e[j] = e[j] / e[l];
        e[l + 1] = 1.0f + e[l + 1];
    }
    e[l] = -e[l];
    if (l + 1 <= x.m && e[l] != 0.0f) {
        for (int i = l + 1; i <= x.m; ++i) w[i] = 0.0f;
        for (int j = l + 1; j <= x.n; ++j) {
            for (int i = l + 1; i <= x.m; ++i) w[i] = w[i] + e[j] * x.A(i, j);
        }
        for (int j = l + 1; j <= x.n; ++j) {
            const float t = -e[j] / e[l + 1];
            for (int i = l + 1; i <= x.m; ++i) x.A(i, j) = x.A(i, j) + t * w[i];
        }
    }
    for (int i = l + 1; i <= x.n; ++i) x.V(i, l) = e[i];
}

// Householder reduction to upper bidiagonal form: reflections from the left
// zero column l below the diagonal (their vectors kept in U), reflections from
// the right zero row l right of the superdiagonal. The norms are plain sums of
// squares in single precision.
Reflections ReduceToBidiagonal(const SvdArrays& x) {
    const Reflections r{std::min(x.m - 1, x.n), std::max(0, std::min(x.m, x.n - 2))};
    for (int l = 1; l <= std::max(r.columns, r.rows); ++l) {
        if (l <= r.columns) MakeColumnReflection(x, l);
        for (int j = l + 1; j <= x.n; ++j) {
            if (l <= r.columns && x.s[l] != 0.0f) ReflectColumn(x, l, j);
            // Row l of the remaining columns: the vector of the row reflection.
            x.e[j] = x.A(l, j);
        }
        if (l <= r.columns) {
            for (int i = l; i <= x.m; ++i) x.U(i, l) = x.A(i, l);
        }
        if (l <= r.rows) ReflectRow(x, l);
    }
    return r;
}

// The bidiagonal of order p = min(n, m + 1) in s and e: the elements the
// reflections left in a; a wide matrix gets a zero last diagonal. Returns p.
int CompleteBidiagonal(const SvdArrays& x, const Reflections& r) {
    const int p = std::min(x.n, x.m + 1);
    if (r.columns < x.n) x.s[r.columns + 1] = x.A(r.columns + 1, r.columns + 1);
    if (x.m < p) x.s[p] = 0.0f;
    if (r.rows + 1 < p) x.e[r.rows + 1] = x.A(r.rows + 1, p);
    x.e[p] = 0.0f;
    return p;
}

// U's first min(m, n) columns from the stored column reflections, the last
// applied first to unit columns (a reflection with a zero norm leaves one).
void AccumulateU(const SvdArrays& x, const Reflections& r) {
    const int m = x.m, ncu = std::min(x.m, x.n);
    for (int j = r.columns + 1; j <= ncu; ++j) {
        for (int i = 1; i <= m; ++i) x.U(i, j) = 0.0f;
        x.U(j, j) = 1.0f;
    }
    for (int l = r.columns; l >= 1; --l) {
        if (x.s[l] != 0.0f) {
            for (int j = l + 1; j <= ncu; ++j) {
                float t = 0.0f;
                for (int i = l; i <= m; ++i) t = t + x.U(i, l) * x.U(i, j);
                t = -t / x.U(l, l);
                for (int i = l; i <= m; ++i) x.U(i, j) = x.U(i, j) + t * x.U(i, l);
            }
            for (int i = l; i <= m; ++i) x.U(i, l) = -x.U(i, l);
            x.U(l, l) = 1.0f + x.U(l, l);
            for (int i = 1; i < l; ++i) x.U(i, l) = 0.0f;
        } else {
            for (int i = 1; i <= m; ++i) x.U(i, l) = 0.0f;
            x.U(l, l) = 1.0f;
        }
    }
}

// All n columns of V from the stored row reflections, the last applied first
// to unit columns; the vector of reflection l starts in row l + 1.
void AccumulateV(const SvdArrays& x, const Reflections& r) {
    const int n = x.n;
    for (int l = n; l >= 1; --l) {
        if (l <= r.rows && x.e[l] != 0.0f) {
            for (int j = l + 1; j <= n; ++j) {
                float t = 0.0f;
                for (int i = l + 1; i <= n; ++i) t = t + x.V(i, l) * x.V(i, j);
                t = -t / x.V(l + 1, l);
                for (int i = l + 1; i <= n; ++i) x.V(i, j) = x.V(i, j) + t * x.V(i, l);
            }
        }
        for (int i = 1; i <= n; ++i) x.V(i, l) = 0.0f;
        x.V(l, l) = 1.0f;
    }
}

// What the split test finds in the active block ending at row p, and the
// first row l of the part the next step works on.
enum class Step { DeflateLast, SplitInner, Sweep, Converged };
struct Split {
    Step step;
    int l;
};

// The split test. Scanning up from p − 1, the first superdiagonal value
// negligible beside its two diagonal neighbours, |e_q| ≤ eps·(|s_q| +
// |s_(q+1)|), is set to 0 and bounds the block from above (the scan also
// stops at a value already 0, and at q = 0); when it is e_(p−1), s_p has
// converged. Otherwise, scanning up from p inside the block, the first
// diagonal value negligible beside its superdiagonal neighbours is set to 0:
// s_p is deflated, an inner one splits the block, and with none the block
// gets a QR sweep.
Split FindSplit(const SvdArrays& x, int p, float eps) {
    float* s = x.s;
    float* e = x.e;
    int q = p - 1;
    while (q != 0 && e[q] != 0.0f) {
        if (std::fabs(e[q]) <= eps * (std::fabs(s[q]) + std::fabs(s[q + 1]))) {
            e[q] = 0.0f;
            break;
        }
        --q;
    }
    if (q == p - 1) return {Step::Converged, p};
    int r = p;
    while (r > q && s[r] != 0.0f) {
        float d = 0.0f;
        if (r != p) d = d + std::fabs(e[r]);
        if (r != q + 1) d = d + std::fabs(e[r - 1]);
        if (std::fabs(s[r]) <= eps * d) {
            s[r] = 0.0f;
            break;
        }
        --r;
    }
    if (r == q) return {Step::Sweep, q + 1};
    if (r == p) return {Step::DeflateLast, q + 1};
    return {Step::SplitInner, r + 1};
}

// s_p has converged: make it non-negative (negating V's column), then let it
// sink below every strictly larger value already converged, up to the order
// p0 the iteration started with.
void AcceptConverged(const SvdArrays& x, int p, int p0) {
    float* s = x.s;
    if (s[p] < 0.0f) {
        s[p] = -s[p];
        for (int i = 1; i <= x.n; ++i) x.V(i, p) = -x.V(i, p);
    }
    for (int j = p; j != p0 && s[j] < s[j + 1]; ++j) {
        std::swap(s[j], s[j + 1]);
        if (j < x.n) SwapColumns(x.v, x.n, x.n, j - 1, j);
        if (j < x.m) SwapColumns(x.u, x.m, x.m, j - 1, j);
    }
}

// The first rotation's pair (f, g) of a sweep on the block l..p, with the
// Wilkinson shift, on values scaled to the largest of the trailing 2 × 2
// block's elements and of the sweep's first ones: σ², the eigenvalue nearer
// s_p² of the trailing 2 × 2 of B·Bᵀ, [[s_(p−1)² + e_(p−1)², s_p·e_(p−1)],
// [s_p·e_(p−1), s_p²]], is s_p² − shift with shift = c/(b ± √(b² + c)) the
// small root of x² + 2bx − c = 0, so the sweep starts from s_l² − σ² = s_l² −
// s_p² + shift. (A shift of the other sign lands 2·shift away from σ²: for
// nearly equal singular values, such as the cluster that an identity
// constraint adds to a rank-deficient system, that is the whole gap, and the
// sweeps cycle without reducing e_(p−1).)
std::pair<float, float> SweepStart(const SvdArrays& x, int l, int p) {
    const float* s = x.s;
    const float* e = x.e;
    const float scale =
        std::max({std::fabs(s[p]), std::fabs(s[p - 1]), std::fabs(e[p - 1]), std::fabs(s[l]), std::fabs(e[l])});
    const float sm = s[p] / scale;
    const float smm1 = s[p - 1] / scale;
    const float emm1 = e[p - 1] / scale;
    const float sl = s[l] / scale;
    const float el = e[l] / scale;
    const float b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0f;
    const float smEmm1 = sm * emm1;
    const float c = smEmm1 * smEmm1;
    float shift = 0.0f;
    if (b != 0.0f || c != 0.0f) {
        const float root = WithSignOf(std::sqrt(b * b + c), b);
        shift = c / (b + root);
    }
    return {(sl + sm) * (sl - sm) + shift, sl * el};
}

// One implicitly shifted QR sweep on the block l..p: a rotation from the
// right (applied to V) makes a bulge below the diagonal, one from the left
// (applied to U's first m columns) moves it above, and so down the bidiagonal.
void QrSweep(const SvdArrays& x, int l, int p) {
    float* s = x.s;
    float* e = x.e;
    float fg[2];
    float cs[2];
    auto [f, g] = SweepStart(x, l, p);
    for (int k = l; k <= p - 1; ++k) {
        fg[0] = f;
        fg[1] = g;
        MathClass::Givens(fg, cs);
        if (k != l) e[k - 1] = fg[0];
        f = cs[0] * s[k] + cs[1] * e[k];
        e[k] = cs[0] * e[k] - cs[1] * s[k];
        g = cs[1] * s[k + 1];
        s[k + 1] = cs[0] * s[k + 1];
        RotateColumns(x.v, x.n, x.n, k - 1, k, cs[0], cs[1]);
        fg[0] = f;
        fg[1] = g;
        MathClass::Givens(fg, cs);
        s[k] = fg[0];
        f = cs[0] * e[k] + cs[1] * s[k + 1];
        s[k + 1] = -cs[1] * e[k] + cs[0] * s[k + 1];
        g = cs[1] * e[k + 1];
        e[k + 1] = cs[0] * e[k + 1];
        if (k < x.m) RotateColumns(x.u, x.m, x.m, k - 1, k, cs[0], cs[1]);
    }
    e[p - 1] = f;
}

// s_p is negligible: rotations from the right chase e_(p−1) up and out of the
// block l..p, applied to V.
void DeflateNegligibleLast(const SvdArrays& x, int l, int p) {
    float* s = x.s;
    float* e = x.e;
    float fg[2];
    float cs[2];
    float f = e[p - 1];
    e[p - 1] = 0.0f;
    for (int k = p - 1; k >= l; --k) {
        fg[0] = s[k];
        fg[1] = f;
        MathClass::Givens(fg, cs);
        s[k] = fg[0];
        if (k != l) {
            f = -cs[1] * e[k - 1];
            e[k - 1] = cs[0] * e[k - 1];
        }
        RotateColumns(x.v, x.n, x.n, k - 1, p - 1, cs[0], cs[1]);
    }
}

// s_(l−1) is negligible: rotations from the left chase e_(l−1) down and out
// of the block l..p, applied to U, which splits the block at l − 1.
void SplitAtNegligibleDiagonal(const SvdArrays& x, int l, int p) {
    float* s = x.s;
    float* e = x.e;
    float fg[2];
    float cs[2];
    float f = e[l - 1];
    e[l - 1] = 0.0f;
    for (int k = l; k <= p; ++k) {
        fg[0] = s[k];
        fg[1] = f;
        MathClass::Givens(fg, cs);
        s[k] = fg[0];
        f = -cs[1] * e[k];
        e[k] = cs[0] * e[k];
        RotateColumns(x.u, x.m, x.m, k - 1, l - 2, cs[0], cs[1]);
    }
}

// Implicitly shifted QR iteration with deflation on the bidiagonal of order
// p0, until every singular value has converged (1) or kSweepBudget sweeps
// pass without the next one converging (−1). Only the sweeps spend the
// budget, and each converged value restores it. Each pass finds the active
// block by the split test and takes one step on it.
int IterateToConvergence(const SvdArrays& x, int p0, float eps) {
    int budget = kSweepBudget;
    int p = p0;
    while (p != 0) {
        if (budget == 0) return -1;
        const Split split = FindSplit(x, p, eps);
        switch (split.step) {
        case Step::DeflateLast:
            DeflateNegligibleLast(x, split.l, p);
            break;
        case Step::SplitInner:
            SplitAtNegligibleDiagonal(x, split.l, p);
            break;
        case Step::Sweep:
            QrSweep(x, split.l, p);
            --budget;
            break;
        case Step::Converged:
            AcceptConverged(x, split.l, p0);
            budget = kSweepBudget;
            --p;
            break;
        }
    }
    return 1;
}

// Entries near the single-precision maximum overflow in the reflections'
// norms: a decomposition holding a value that is not finite is no success.
bool BidiagonalFinite(const SvdArrays& x) {
    for (int k = 1; k <= x.n; ++k) {
        if (!std::isfinite(x.s[k]) || !std::isfinite(x.e[k])) return false;
    }
    return true;
}

}  // namespace

void MathClass::Givens(float fg[2], float cs[2]) {
    const float f = fg[0];
    const float g = fg[1];
    const bool fLarger = std::fabs(f) > std::fabs(g);
    float c = 1.0f;
    float s = 0.0f;
    float d = 0.0f;
    if (std::fabs(f) + std::fabs(g) != 0.0f) {
        d = std::sqrt(f * f + g * g);
        d = WithSignOf(d, fLarger ? f : g);
        c = f / d;
        s = g / d;
    }
    // The reconstruction value lets one number stand for the rotation: |z| < 1
    // is the sine, |z| ≥ 1 the reciprocal cosine.
    float z = 1.0f;
    if (fLarger) {
        z = s;
    } else if (c != 0.0f) {
        z = 1.0f / c;
    }
    fg[0] = d;
    fg[1] = z;
    cs[0] = c;
    cs[1] = s;
}

void MathClass::SvdArrange(float* a, const float* e, const float* s, float* v, int m, int n) {
    const int p = std::min(m, n);
    for (int j = 0; j < p; ++j) a[static_cast<std::ptrdiff_t>(j) * n + j] = s[j];
    for (int j = 0; j + 1 < p; ++j) a[static_cast<std::ptrdiff_t>(j) * n + j + 1] = e[j];
    if (m < n && p > 0) a[static_cast<std::ptrdiff_t>(p - 1) * n + p] = e[p - 1];
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            std::swap(v[static_cast<std::ptrdiff_t>(i) * n + j], v[static_cast<std::ptrdiff_t>(j) * n + i]);
        }
    }
}

int MathClass::Svd(float* a, int m, int n, float* u, float* v, float eps, int ka) {
    // An empty matrix has nothing to decompose (and no element to index).
    if (m <= 0 || n <= 0) return 1;

    // The work vectors are sized from ka but never shorter than the
    // decomposition needs (s and e up to n, the scratch w up to m), with
    // element 0 unused.
    const std::size_t work = static_cast<std::size_t>(std::max(ka, std::max(m, n) + 1)) + 2;
    std::vector<float> sWork(work, 0.0f);
    std::vector<float> eWork(work, 0.0f);
    std::vector<float> wWork(work, 0.0f);
    const SvdArrays x{a, u, v, m, n, sWork.data(), eWork.data(), wWork.data()};

    const Reflections reflections = ReduceToBidiagonal(x);
    const int p0 = CompleteBidiagonal(x, reflections);
    AccumulateU(x, reflections);
    AccumulateV(x, reflections);
    std::fill(a, a + static_cast<std::ptrdiff_t>(m) * n, 0.0f);  // a only receives the bidiagonal at the end

    int result = IterateToConvergence(x, p0, eps);
    if (result == 1 && !BidiagonalFinite(x)) result = -1;

    // Diagonal and superdiagonal into a, V transposed.
    SvdArrange(a, x.e + 1, x.s + 1, v, m, n);
    return result;
}

}  // namespace zelt
