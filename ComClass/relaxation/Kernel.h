#pragma once
// The relaxation kernel and the T2 grid.
//
// A decay record y(t_i) is modelled as a sum of exponential decays over a grid
// of relaxation times: y_i = sum_j x_j exp(-t_i / T2_j). The kernel is the
// ndata x nt2 matrix A(i, j) = exp(-t_i / T2_j), double precision and
// column-major like every matrix of the library; times are in ms.
#include "ComClass/common/Export.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelt::relaxation {

// a(i, j) = exp(-(t(i) / t2(j))), i the outer loop. Writes nothing when a
// count is below 1. The relaxation times must be positive.
void GetA(double* a, const double* t, const double* t2, std::int32_t ndata, std::int32_t nt2);

// nt2 relaxation times spaced logarithmically from t2min towards t2max. The
// step ln(t2max / t2min) / (nt2 - 1) is rounded to single precision and then
// used as it is, so the last point comes within that rounding of t2max (64
// points from 10 to 5000 ms end at 4999.999). A one-point grid is t2min;
// nothing is written for nt2 below 1.
void GetT2(std::int32_t nt2, float t2min, float t2max, float* t2);

// A decay record and its grid copied into double precision, with the kernel
// of the record's times on the grid and room for a model on the grid.
struct DecayProblem {
    std::vector<double> t, y, t2;  // ndata, ndata, nt2
    std::vector<double> a;         // ndata x nt2
    std::vector<double> x;         // nt2, zero
};

// Nothing when the storage cannot be had. The counts must be at least 1.
std::optional<DecayProblem> MakeDecayProblem(std::int32_t ndata, const float* t, const float* y, std::int32_t nt2,
                                             const float* t2);

}  // namespace zelt::relaxation

// Writes A only when T and T2 are finite and so is every element of the kernel.
ZELT_EXPORT void GET_A(double* A, const double* T, const double* T2, const std::int32_t* NDATA,
                       const std::int32_t* NT2);
