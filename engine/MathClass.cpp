#include "engine/MathClass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

    // Indices from 1 below, as in the bidiagonalisation literature. The work
    // vectors are sized from ka but never shorter than the decomposition needs
    // (s and e up to n, the scratch w up to m), with element 0 unused.
    const std::size_t work = static_cast<std::size_t>(std::max(ka, std::max(m, n) + 1)) + 2;
    std::vector<float> sWork(work, 0.0f);
    std::vector<float> eWork(work, 0.0f);
    std::vector<float> wWork(work, 0.0f);
    float* s = sWork.data();
    float* e = eWork.data();
    float* w = wWork.data();

    auto A = [a, n](int i, int j) -> float& { return a[static_cast<std::ptrdiff_t>(i - 1) * n + (j - 1)]; };
    auto U = [u, m](int i, int j) -> float& { return u[static_cast<std::ptrdiff_t>(i - 1) * m + (j - 1)]; };
    auto V = [v, n](int i, int j) -> float& { return v[static_cast<std::ptrdiff_t>(i - 1) * n + (j - 1)]; };

    // 1. Householder reduction to upper bidiagonal form: reflections from the
    //    left zero column l below the diagonal, reflections from the right zero
    //    row l right of the superdiagonal. Each reflection vector is scaled so
    //    that its pivot is 1 + |x|/‖x‖, and the negated norm is the new
    //    diagonal (s) or superdiagonal (e) value.
    const int nct = std::min(m - 1, n);
    const int nrt = std::max(0, std::min(m, n - 2));
    const int ncu = std::min(m, n);
    for (int l = 1; l <= std::max(nct, nrt); ++l) {
        if (l <= nct) {
            float norm2 = 0.0f;
            for (int i = l; i <= m; ++i) norm2 = norm2 + A(i, l) * A(i, l);
            s[l] = std::sqrt(norm2);
            if (s[l] != 0.0f) {
                if (A(l, l) != 0.0f) s[l] = WithSignOf(s[l], A(l, l));
                for (int i = l; i <= m; ++i) A(i, l) = A(i, l) / s[l];
                A(l, l) = 1.0f + A(l, l);
            }
            s[l] = -s[l];
        }
        for (int j = l + 1; j <= n; ++j) {
            if (l <= nct && s[l] != 0.0f) {
                float t = 0.0f;
                for (int i = l; i <= m; ++i) t = t + A(i, l) * A(i, j);
                t = -t / A(l, l);
                for (int i = l; i <= m; ++i) A(i, j) = A(i, j) + t * A(i, l);
            }
            // Row l of the remaining columns: the vector of the row reflection.
            e[j] = A(l, j);
        }
        if (l <= nct) {
            for (int i = l; i <= m; ++i) U(i, l) = A(i, l);
        }
        if (l <= nrt) {
            float norm2 = 0.0f;
            for (int j = l + 1; j <= n; ++j) norm2 = norm2 + e[j] * e[j];
            e[l] = std::sqrt(norm2);
            if (e[l] != 0.0f) {
                if (e[l + 1] != 0.0f) e[l] = WithSignOf(e[l], e[l + 1]);
                for (int j = l + 1; j <= n; ++j) e[j] = e[j] / e[l];
                e[l + 1] = 1.0f + e[l + 1];
            }
            e[l] = -e[l];
            if (l + 1 <= m && e[l] != 0.0f) {
                for (int i = l + 1; i <= m; ++i) w[i] = 0.0f;
                for (int j = l + 1; j <= n; ++j) {
                    for (int i = l + 1; i <= m; ++i) w[i] = w[i] + e[j] * A(i, j);
                }
                for (int j = l + 1; j <= n; ++j) {
                    const float t = -e[j] / e[l + 1];
                    for (int i = l + 1; i <= m; ++i) A(i, j) = A(i, j) + t * w[i];
                }
            }
            for (int i = l + 1; i <= n; ++i) V(i, l) = e[i];
        }
    }

    // 2. The bidiagonal of order p; a wide matrix gets a zero last diagonal.
    int p = std::min(n, m + 1);
    if (nct < n) s[nct + 1] = A(nct + 1, nct + 1);
    if (m < p) s[p] = 0.0f;
    if (nrt + 1 < p) e[nrt + 1] = A(nrt + 1, p);
    e[p] = 0.0f;
    const int p0 = p;

    // 3. U and V from the stored reflections, the last applied first.
    for (int j = nct + 1; j <= ncu; ++j) {
        for (int i = 1; i <= m; ++i) U(i, j) = 0.0f;
        U(j, j) = 1.0f;
    }
    for (int l = nct; l >= 1; --l) {
        if (s[l] != 0.0f) {
            for (int j = l + 1; j <= ncu; ++j) {
                float t = 0.0f;
                for (int i = l; i <= m; ++i) t = t + U(i, l) * U(i, j);
                t = -t / U(l, l);
                for (int i = l; i <= m; ++i) U(i, j) = U(i, j) + t * U(i, l);
            }
            for (int i = l; i <= m; ++i) U(i, l) = -U(i, l);
            U(l, l) = 1.0f + U(l, l);
            for (int i = 1; i < l; ++i) U(i, l) = 0.0f;
        } else {
            for (int i = 1; i <= m; ++i) U(i, l) = 0.0f;
            U(l, l) = 1.0f;
        }
    }
    for (int l = n; l >= 1; --l) {
        if (l <= nrt && e[l] != 0.0f) {
            for (int j = l + 1; j <= n; ++j) {
                float t = 0.0f;
                for (int i = l + 1; i <= n; ++i) t = t + V(i, l) * V(i, j);
                t = -t / V(l + 1, l);
                for (int i = l + 1; i <= n; ++i) V(i, j) = V(i, j) + t * V(i, l);
            }
        }
        for (int i = 1; i <= n; ++i) V(i, l) = 0.0f;
        V(l, l) = 1.0f;
    }
    std::fill(a, a + static_cast<std::ptrdiff_t>(m) * n, 0.0f);

    // 4. QR iteration on the active block q+1 .. p of the bidiagonal.
    int budget = kSweepBudget;
    int result = 1;
    float fg[2];
    float cs[2];
    for (;;) {
        if (p == 0) break;
        if (budget == 0) {
            result = -1;
            break;
        }
        // A negligible superdiagonal value splits off the block q+1 .. p.
        int q = p - 1;
        while (q != 0 && e[q] != 0.0f) {
            if (std::fabs(e[q]) <= eps * (std::fabs(s[q]) + std::fabs(s[q + 1]))) {
                e[q] = 0.0f;
                break;
            }
            --q;
        }
        if (q == p - 1) {
            // s_p has converged: make it non-negative, then let it sink below
            // every strictly larger value already converged.
            if (s[p] < 0.0f) {
                s[p] = -s[p];
                for (int i = 1; i <= n; ++i) V(i, p) = -V(i, p);
            }
            for (int j = p; j != p0 && s[j] < s[j + 1]; ++j) {
                std::swap(s[j], s[j + 1]);
                if (j < n) SwapColumns(v, n, n, j - 1, j);
                if (j < m) SwapColumns(u, m, m, j - 1, j);
            }
            budget = kSweepBudget;
            --p;
            continue;
        }
        // A negligible diagonal value inside the block.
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
        const int l = q + 1;
        if (r == q) {
            // Implicitly shifted QR sweep with the Wilkinson shift, on scaled
            // values: σ², the eigenvalue nearer s_p² of the trailing 2 × 2 of
            // B·Bᵀ, [[s_(p−1)² + e_(p−1)², s_p·e_(p−1)], [s_p·e_(p−1), s_p²]], is
            // s_p² − shift with shift = c/(b ± √(b² + c)) the small root of
            // x² + 2bx − c = 0, so the sweep starts from s_l² − σ² = s_l² − s_p²
            // + shift. (A shift of the other sign lands 2·shift away from σ²:
            // for nearly equal singular values, such as the cluster that an
            // identity constraint adds to a rank-deficient system, that is the
            // whole gap, and the sweeps cycle without reducing e_(p−1).)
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
            float f = (sl + sm) * (sl - sm) + shift;
            float g = sl * el;
            for (int k = l; k <= p - 1; ++k) {
                fg[0] = f;
                fg[1] = g;
                Givens(fg, cs);
                if (k != l) e[k - 1] = fg[0];
                f = cs[0] * s[k] + cs[1] * e[k];
                e[k] = cs[0] * e[k] - cs[1] * s[k];
                g = cs[1] * s[k + 1];
                s[k + 1] = cs[0] * s[k + 1];
                RotateColumns(v, n, n, k - 1, k, cs[0], cs[1]);
                fg[0] = f;
                fg[1] = g;
                Givens(fg, cs);
                s[k] = fg[0];
                f = cs[0] * e[k] + cs[1] * s[k + 1];
                s[k + 1] = -cs[1] * e[k] + cs[0] * s[k + 1];
                g = cs[1] * e[k + 1];
                e[k + 1] = cs[0] * e[k + 1];
                if (k < m) RotateColumns(u, m, m, k - 1, k, cs[0], cs[1]);
            }
            e[p - 1] = f;
            --budget;
        } else if (r == p) {
            // s_p is negligible: rotations from the right chase e_(p−1) up and
            // out of the block.
            float f = e[p - 1];
            e[p - 1] = 0.0f;
            for (int k = p - 1; k >= l; --k) {
                fg[0] = s[k];
                fg[1] = f;
                Givens(fg, cs);
                s[k] = fg[0];
                if (k != l) {
                    f = -cs[1] * e[k - 1];
                    e[k - 1] = cs[0] * e[k - 1];
                }
                RotateColumns(v, n, n, k - 1, p - 1, cs[0], cs[1]);
            }
        } else {
            // s_r is negligible: rotations from the left chase e_r down and out,
            // splitting the block at r.
            float f = e[r];
            e[r] = 0.0f;
            for (int k = r + 1; k <= p; ++k) {
                fg[0] = s[k];
                fg[1] = f;
                Givens(fg, cs);
                s[k] = fg[0];
                f = -cs[1] * e[k];
                e[k] = cs[0] * e[k];
                RotateColumns(u, m, m, k - 1, r - 1, cs[0], cs[1]);
            }
        }
    }

    // Entries near the single-precision maximum overflow in the reflections'
    // norms: a decomposition holding a value that is not finite is no success.
    for (int k = 1; k <= n && result == 1; ++k) {
        if (!std::isfinite(s[k]) || !std::isfinite(e[k])) result = -1;
    }

    // 5. Diagonal and superdiagonal into a, V transposed.
    SvdArrange(a, e + 1, s + 1, v, m, n);
    return result;
}

}  // namespace zelt
