#pragma once
// Patterson's nested quadrature rules on [-1, 1] (orders 1..7, 3 to 255 points)
// and one interval integration that reuses the values of a lower order.
//
// The rule of order p has the centre and n_p = 2^p − 1 symmetric node pairs
// ±x_i; order p + 1 keeps them all and adds 2^p new pairs. Keeping, per
// interval, the centre value and the sums g(c + h·x_i) + g(c − h·x_i) of the
// pairs already evaluated, raising the order costs only the new pairs.
#include <complex>

namespace zelt::patterson {

constexpr int kMaxOrder = 7;
constexpr int kNodeCount = 127;    // positive nodes of the order-7 rule
constexpr int kWeightCount = 254;  // seven blocks of 2, 4, 8, …, 128 weights

extern const double kNode[kNodeCount];
extern const double kWeight[kWeightCount];

// Number of positive nodes of the rule of order p (0 for p = 0).
constexpr int PositiveNodes(int order) { return (1 << order) - 1; }

// The order-p block: weights of x_1 .. x_(n_p), then the weight of the centre.
// Block p starts at position n_p counting from 1.
inline const double* WeightBlock(int order) { return kWeight + PositiveNodes(order) - 1; }

// Integral of g over [a, b] at order p (1..7). `values` holds the centre value
// at [0] and the pair sum of node i at [i]; its first `known` orders (0 = none)
// are taken as already evaluated there, the rest are evaluated and stored.
// g(λ) returns a Value (a complex number, or any vector of them with + and
// scaling by a double); evaluations are counted in `evaluations`.
template <class Value, class Integrand>
Value Integrate(double a, double b, int order, int known, Value* values, Integrand&& g, long long& evaluations) {
    const double c = (a + b) / 2;
    const double h = (b - a) / 2;
    if (known <= 0) {
        values[0] = g(c);
        ++evaluations;
        known = 0;
    }
    const int n = PositiveNodes(order);
    for (int i = PositiveNodes(known) + 1; i <= n; ++i) {
        const double x = kNode[i - 1];
        values[i] = g(c + h * x) + g(c - h * x);
        evaluations += 2;
    }
    // The weighted sum, centre first.
    const double* w = WeightBlock(order);
    Value sum = w[n] * values[0];
    for (int i = 1; i <= n; ++i) sum = sum + w[i - 1] * values[i];
    return h * sum;
}

}  // namespace zelt::patterson
