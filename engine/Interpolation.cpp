#include "engine/Interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelt {

double AitkenInterpolate(const double* X, const double* Y, int n, double x, double eps) {
    if (n < 1) return 0.0;
    if (n == 1) return Y[0];
    const int m = std::min(10, n);

    // The node nearest x, by bisection over 1-based node numbers; the tie
    // rule compares with the last midpoint (with two nodes, the nearer one).
    int k;
    if (x <= X[0]) {
        k = 1;
    } else if (x >= X[n - 1]) {
        k = n;
    } else {
        int lo = 1, hi = n, mid = 1;
        while (std::abs(lo - hi) != 1) {
            mid = (lo + hi) / 2;
            if (x < X[mid - 1]) hi = mid;
            else lo = mid;
        }
        k = std::abs(x - X[mid - 1]) > std::abs(x - X[hi - 1]) ? hi : lo;
    }

    // Nodes k, k − 1, k + 1, k − 2, …, going on at the other side at an end.
    double xx[10], yy[10];
    int s = 1, l = 0;
    for (int i = 0; i < m; ++i) {
        k += s * l;
        if (k < 1 || k > n) {
            ++l;
            s = -s;
            k += s * l;
        }
        xx[i] = X[k - 1];
        yy[i] = Y[k - 1];
        ++l;
        s = -s;
    }

    // Each new node raises the order by one: yy[i] becomes the value at x of
    // the polynomial through nodes 0..i.
    double z = yy[0];
    int i = 0;
    do {
        ++i;
        z = yy[i];
        for (int j = 0; j < i; ++j) z = yy[j] + (x - xx[j]) * (yy[j] - z) / (xx[j] - xx[i]);
        yy[i] = z;
    } while (i != m - 1 && std::abs(yy[i] - yy[i - 1]) > eps);
    return z;
}

double FractionInterpolate(const double* X, const double* Y, int n, double t) {
    if (n < 1) return 0.0;
    if (n == 1) return Y[0];

    // A window of at most 8 nodes with t in its middle where the table allows.
    int k = 0, m = n;
    if (n > 8) {
        m = 8;
        if (t < X[4]) {
            k = 0;
        } else if (t > X[n - 5]) {
            k = n - 8;
        } else {
            int lo = 1, hi = n;
            while (hi - lo != 1) {
                const int mid = (lo + hi) / 2;
                if (t < X[mid - 1]) hi = mid;
                else lo = mid;
            }
            k = lo - 4;
        }
    }

    // Inverse differences: b_(i−1) from node i − 1 of the window through the
    // earlier coefficients.
    double b[8];
    b[0] = Y[k];
    for (int i = 2; i <= m; ++i) {
        double h = Y[k + i - 1];
        bool vanished = false;
        for (int j = 1; j < i; ++j) {
            if (std::abs(h - b[j - 1]) + 1.0 == 1.0) {
                vanished = true;
                break;
            }
            h = (X[k + i - 1] - X[k + j - 1]) / (h - b[j - 1]);
        }
        b[i - 1] = vanished ? 1e35 : h;
    }

    double z = b[m - 1];
    for (int i = m - 1; i >= 1; --i) z = b[i - 1] + (t - X[k + i - 1]) / z;
    return z;
}

}  // namespace zelt
