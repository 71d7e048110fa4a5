#pragma once
// The engine's singular value decomposition, in single precision.
//
// Golub–Kahan–Reinsch in the arrangement of LINPACK's DSVDC: Householder
// reduction to upper bidiagonal form, accumulation of the left and right
// singular vectors, then implicitly shifted QR sweeps on the bidiagonal with
// plane rotations. Every stored intermediate is a float: the Occam driver that
// uses it solves its augmented systems in single precision.
//
// Matrices are float arrays in row-major order with indices from 0: element
// (i, j) of a matrix with c columns lies at i·c + j.
namespace zelt {

class MathClass {
public:
    MathClass() {}

    // Decomposes the m × n matrix a = U·Σ·Vᵀ in place.
    //
    // On return a is 0 except for its diagonal (the singular values s_j,
    // j < min(m, n)) and first superdiagonal (the values e_j of the bidiagonal
    // still open; element (m−1, m) too when m < n), u holds U (columns
    // j < min(m, n) are the left singular vectors; when m > n the columns from n
    // on keep what the caller left there) and v holds Vᵀ (row j is the j-th right
    // singular vector), so that u · a · v is the input matrix.
    //
    // eps is the relative tolerance of the negligibility tests; ka sizes the
    // three work vectors (the callers pass max(m, n) + 1).
    //
    // Result 1: every singular value converged; they are non-negative and
    // decreasing and every superdiagonal value is 0. Result −1: 60 QR sweeps
    // passed without the next singular value converging, or a value is not
    // finite (entries too large for single precision); a, u and v then hold
    // the interrupted state, arranged as on success.
    static int Svd(float* a, int m, int n, float* u, float* v, float eps, int ka);

    // Writes the diagonal s and superdiagonal e (arrays from index 0) into the
    // zeroed m × n matrix a and transposes the n × n matrix v in place.
    static void SvdArrange(float* a, const float* e, const float* s, float* v, int m, int n);

    // Plane rotation for (f, g) = (fg[0], fg[1]): cs := (cosine, sine) with
    // cosine·f + sine·g = d and cosine·g − sine·f = 0, where d = ±√(f² + g²)
    // carries the sign of the larger of f and g (of g on a tie; 0 counts as
    // positive). fg := (d, z), z being the reconstruction value: sine when
    // |f| > |g|, else 1/cosine, or 1 when the cosine is 0.
    static void Givens(float fg[2], float cs[2]);
};

}  // namespace zelt
