#pragma once
// T2 inversion of a decay record.
//
// A record y(t_i) (single precision, p.u. against ms) is inverted for the
// amplitudes x_j of the multi-exponential model y_i = sum_j x_j exp(-t_i/T2_j)
// on a given grid of relaxation times, with one of the library's
// non-negative solvers; the sum of x is the total porosity. The grid also
// labels the unknowns for the solvers' mapping back, so its values must be
// distinct.
//
// Methods (IMODEL): 0 non-negative least squares, 1 minimum length, 2 flattest
// (first differences), 3 smoothest (second differences). With offset a
// constant added to every sample is fitted beside the amplitudes (not for
// method 0, which always runs without) and the grid and the model are written
// to "T2.DAT".
//
// Everything is computed in double precision on copies; the caller's arrays
// are only read, except x, which is written only on success. gama is the
// solver's regularisation parameter and is never written back.
#include "ComClass/common/Export.h"

#include <cstdint>

namespace zelt::relaxation {

enum class T2Offset { Without, With };

// False, with x unwritten and no file, when a count is below 1, the method is
// not 0 to 3, the record or the grid hold NaN or an infinity, the
// storage cannot be had, the solver fails (a kernel that is not finite
// included) or an amplitude lies beyond the single-precision range.
bool T2Process(T2Offset offset, std::int32_t ndata, const float* t, const float* y, std::int32_t nt2, const float* t2,
               float* x, float gama, std::int32_t imodel);

}  // namespace zelt::relaxation

// IERR: 0 on success, 1 on failure.
ZELT_EXPORT void T2_PROCESS_WITHOUTD(const std::int32_t* NDATA, const float* T, const float* Y, const std::int32_t* NT2,
                                     const float* T2, float* X, const float* GAMA, const std::int32_t* IMODEL,
                                     std::int32_t* IERR);
ZELT_EXPORT void T2_PROCESS_WITHD(const std::int32_t* NDATA, const float* T, const float* Y, const std::int32_t* NT2,
                                  const float* T2, float* X, const float* GAMA, const std::int32_t* IMODEL,
                                  std::int32_t* IERR);
