#pragma once
// The diagnostic files of the smoothest solver without offset
// (SVD_SMOOTH_WITHOUTD): what it worked on, written at four points of a call.
//
// The solver calls these functions; they decide what to write and where. Each
// writes under fixed names in the working directory, skips a file that cannot
// be opened and never throws. Matrices are column-major (Decomposition.h).
#include <cstdint>

namespace zelt::inversion {

// Once per call, after set-up and before the first decomposition: the kernel
// a (ndata x nunk) as the caller passed it.
void WriteSmoothRawKernel(const double* a, std::int32_t ndata, std::int32_t nunk) noexcept;

// In the first outer pass of a call, right after the decomposition and before
// its status is tested (so also when it failed): the decomposed kept kernel ad
// (ndata x nk, singular values on its diagonal), u (ndata x ndata), v (nk x nk,
// right singular vectors as rows) and the regularisation parameter gama as the
// caller's variable holds it at that moment.
void WriteSmoothDecomposition(const double* ad, const double* u, const double* v, std::int32_t ndata, std::int32_t nk,
                              double gama) noexcept;

// Every inner pass, after its solve and residuals: the data y, the predicted
// data ycal and the residuals dely (ndata each), and the model of the pass over
// the nk kept unknowns.
void WriteSmoothPass(const double* y, const double* ycal, const double* dely, std::int32_t ndata, const double* model,
                     std::int32_t nk) noexcept;

// At a successful finish, after the mapping back: the caller's model x (nunk).
void WriteSmoothResult(const double* x, std::int32_t nunk) noexcept;

}  // namespace zelt::inversion
