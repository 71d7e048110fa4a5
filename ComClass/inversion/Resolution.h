#pragma once
// Resolution matrices of the regularised solution, from a decomposition
// A = U S V^T (the form of Decomposition.h: singular values s_k on the
// diagonal of the decomposed ndata x nk matrix, U ndata x ndata, V nk x nk
// with the right singular vectors as rows), over k = 1..min(ndata, nk).
//
// Data resolution: predicted data = R_data * observed data, with
//     R_data(i, j) = sum_k U(i, k) U(j, k) s_k^2 / (s_k^2 + gama),
// symmetric, its trace the effective number of resolved components.
// Model resolution: the filter 1 / (1 + gama^2 / s_k^2) of each component,
//     R_model(i, j) = sum_k V(k, i) V(k, j) / (1 + gama^2 / s_k^2).
// The two weight the components differently (gama against s^2, and gama^2
// against s^2); each is formed exactly so, term by term in order of k.
// Row i is R(i, j) for every j; it is written to `row`, which holds ndata
// (data) or nk (model) values. A zero s_k makes its weights non-finite.
#include <cstdint>

namespace zelt::inversion {

void DataResolutionRow(const double* ad, const double* u, std::int32_t ndata, std::int32_t nk, double gama, int i,
                       double* row);
void ModelResolutionRow(const double* ad, const double* v, std::int32_t ndata, std::int32_t nk, double gama, int i,
                        double* row);

}  // namespace zelt::inversion
