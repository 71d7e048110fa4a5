#pragma once
// The roughness of a model: DIFF^T * DIFF for the difference operators of the
// regularised solvers and the L-curve scans.
//
// DIFF of order 1 has a row (-1, +1) for every pair of neighbouring unknowns
// (first differences: the flattest model); DIFF of order 2 a row (1, -2, 1)
// for every three neighbours (second differences: the smoothest model). It
// acts on the first `amplitudes` of `columns` unknowns, so that a constant
// offset standing last is not penalised; it has max(0, amplitudes - order)
// rows, none when there are too few unknowns to difference. |DIFF * x|^2 is
// x^T * (DIFF^T * DIFF) * x.
//
// Every element of DIFF^T * DIFF is a small integer, formed exactly whatever
// the order of summation.
#include <cstdint>
#include <vector>

namespace zelt::inversion {

// DIFF^T * DIFF, columns x columns, column-major; amplitudes <= columns.
// Throws std::bad_alloc when the matrix cannot be allocated.
std::vector<double> RoughnessGram(int order, std::int32_t columns, std::int32_t amplitudes);

// |DIFF * x|^2 over the first `amplitudes` values of x: the sum of the squares
// of the rows' differences, each row in order from 0. A sum of squares is
// never negative and 0 only when every difference is, where the same value as
// x^T (DIFF^T DIFF) x can land below 0 by rounding.
double SquaredRoughness(int order, const double* x, std::int32_t amplitudes);

}  // namespace zelt::inversion
