#include "NonNegativeReference.h"

#include <algorithm>
#include <cmath>

namespace zelt_test {

namespace {

std::vector<double> Gradient(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x) {
    std::vector<double> r = y;
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i)
            r[static_cast<std::size_t>(i - 1)] -= a(i, j) * x[static_cast<std::size_t>(j - 1)];
    std::vector<double> w(static_cast<std::size_t>(a.cols), 0.0);
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i)
            w[static_cast<std::size_t>(j - 1)] += a(i, j) * r[static_cast<std::size_t>(i - 1)];
    return w;
}

// The unconstrained least-squares solution over the passive columns, by QR.
std::vector<double> PassiveSolve(const Matrix& a, const std::vector<double>& y, const std::vector<int>& passive) {
    Matrix sub(a.rows, static_cast<int>(passive.size()));
    for (int c = 1; c <= sub.cols; ++c)
        for (int i = 1; i <= a.rows; ++i) sub(i, c) = a(i, passive[static_cast<std::size_t>(c - 1)]);
    return ReferenceLeastSquares(sub, y);
}

// The active-set method itself, on columns of comparable size.
NonNegativeFit UnitColumnLawsonHanson(const Matrix& a, const std::vector<double>& y) {
    const int n = a.cols;
    NonNegativeFit fit;
    fit.x.assign(static_cast<std::size_t>(n), 0.0);
    std::vector<bool> passive(static_cast<std::size_t>(n), false);
    // A gradient element counts as positive above this share of the largest
    // |A^T y| and of the model's terms sum_k |x_k| (the columns being of unit
    // length): rounding in the gradient must not keep the iteration going.
    const std::vector<double> start = Gradient(a, y, fit.x);
    double scale = 0.0;
    for (double g : start) scale = std::max(scale, std::fabs(g));

    for (int outer = 0; outer < 3 * n; ++outer) {
        double terms = 0.0;
        for (double v : fit.x) terms += std::fabs(v);
        const double tolerance = 1e-13 * (scale + terms);
        fit.gradient = Gradient(a, y, fit.x);
        // As many passive columns as rows fit the data exactly: what is left
        // of the gradient is rounding, and a further column would depend on
        // them.
        const auto passiveCount = std::count(passive.begin(), passive.end(), true);
        int best = -1;
        for (int j = 0; j < n && passiveCount < a.rows; ++j)
            if (!passive[static_cast<std::size_t>(j)] && fit.gradient[static_cast<std::size_t>(j)] > tolerance &&
                (best < 0 || fit.gradient[static_cast<std::size_t>(j)] > fit.gradient[static_cast<std::size_t>(best)]))
                best = j;
        if (best < 0) {
            fit.converged = true;
            break;
        }
        passive[static_cast<std::size_t>(best)] = true;
        // Inner loop: step towards the passive-set solution until it is
        // positive, dropping the columns that reach zero on the way.
        for (int inner = 0; inner <= n; ++inner) {
            std::vector<int> columns;
            for (int j = 0; j < n; ++j)
                if (passive[static_cast<std::size_t>(j)]) columns.push_back(j + 1);
            const std::vector<double> zp = PassiveSolve(a, y, columns);
            std::vector<double> z(static_cast<std::size_t>(n), 0.0);
            for (std::size_t c = 0; c < columns.size(); ++c) z[static_cast<std::size_t>(columns[c] - 1)] = zp[c];
            double step = 1.0;
            bool feasible = true;
            for (int j : columns) {
                const auto k = static_cast<std::size_t>(j - 1);
                if (z[k] <= 0.0) {
                    feasible = false;
                    step = std::min(step, fit.x[k] / (fit.x[k] - z[k]));
                }
            }
            if (feasible) {
                fit.x = z;
                break;
            }
            for (std::size_t k = 0; k < fit.x.size(); ++k) {
                if (!passive[k]) continue;
                fit.x[k] += step * (z[k] - fit.x[k]);
                if (fit.x[k] <= 0.0) {
                    fit.x[k] = 0.0;
                    passive[k] = false;
                }
            }
        }
    }
    fit.gradient = Gradient(a, y, fit.x);
    fit.residual = SquaredMisfit(a, y, fit.x);
    return fit;
}

}  // namespace

double SquaredMisfit(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x) {
    double sum = 0.0;
    for (int i = 1; i <= a.rows; ++i) {
        double r = y[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= a.cols; ++j) r -= a(i, j) * x[static_cast<std::size_t>(j - 1)];
        sum += r * r;
    }
    return sum;
}

NonNegativeFit LawsonHanson(const Matrix& a, const std::vector<double>& y) {
    // The method runs on the columns scaled to unit length, so that its
    // tolerance judges every column alike, and its model is scaled back: a
    // column's scale changes the fit by rounding only. A column of zeros
    // takes no part; its unknown is 0.
    Matrix unit(a.rows, a.cols);
    std::vector<double> norms(static_cast<std::size_t>(a.cols), 0.0);
    for (int j = 1; j <= a.cols; ++j) {
        double largest = 0.0;
        for (int i = 1; i <= a.rows; ++i) largest = std::max(largest, std::fabs(a(i, j)));
        double sum = 0.0;
        for (int i = 1; i <= a.rows && largest > 0.0; ++i) sum += (a(i, j) / largest) * (a(i, j) / largest);
        const double norm = largest * std::sqrt(sum);
        norms[static_cast<std::size_t>(j - 1)] = norm;
        for (int i = 1; i <= a.rows && norm > 0.0; ++i) unit(i, j) = a(i, j) / norm;
    }
    NonNegativeFit fit = UnitColumnLawsonHanson(unit, y);
    for (std::size_t j = 0; j < norms.size(); ++j) fit.x[j] = norms[j] > 0.0 ? fit.x[j] / norms[j] : 0.0;
    fit.gradient = Gradient(a, y, fit.x);
    fit.residual = SquaredMisfit(a, y, fit.x);
    return fit;
}

long double LongMisfit(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x) {
    long double sum = 0.0L;
    for (int i = 1; i <= a.rows; ++i) {
        long double r = y[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= a.cols; ++j)
            r -= static_cast<long double>(a(i, j)) * static_cast<long double>(x[static_cast<std::size_t>(j - 1)]);
        sum += r * r;
    }
    return std::sqrt(sum);
}

namespace {

// The depth-first search over the sets of columns, in increasing order of
// index, each set's Householder QR grown from its parent's by one column.
class ActiveSetSearch {
public:
    ActiveSetSearch(const Matrix& a, const std::vector<double>& y) : m_(a.rows), n_(a.cols) {
        for (int j = 1; j <= n_; ++j) {
            long double sum = 0.0L;
            for (int i = 1; i <= m_; ++i) sum += static_cast<long double>(a(i, j)) * a(i, j);
            const long double norm = std::sqrt(sum);
            norms_.push_back(norm);
            std::vector<long double> column(static_cast<std::size_t>(m_), 0.0L);
            for (int i = 1; i <= m_ && norm > 0.0L; ++i) column[static_cast<std::size_t>(i - 1)] = a(i, j) / norm;
            unit_.push_back(column);
        }
        qty_.assign(y.begin(), y.end());
        best_.misfit = std::sqrt(Squared(qty_, 0));  // the zero model
        best_.x.assign(static_cast<std::size_t>(n_), 0.0);
    }

    ActiveSetOptimum Run() {
        Grow(0);
        return best_;
    }

private:
    static long double Squared(const std::vector<long double>& v, std::size_t from) {
        long double sum = 0.0L;
        for (std::size_t i = from; i < v.size(); ++i) sum += v[i] * v[i];
        return sum;
    }

    // Reflection k (from row k down) applied to v.
    void Reflect(std::size_t k, std::vector<long double>& v) const {
        const std::vector<long double>& u = reflections_[k];
        long double dot = 0.0L;
        for (std::size_t i = k; i < v.size(); ++i) dot += u[i] * v[i];
        const long double t = -dot / u[k];
        for (std::size_t i = k; i < v.size(); ++i) v[i] += t * u[i];
    }

    // Tries every set that adds columns from `first` on to the set held.
    void Grow(int first) {
        const std::size_t k = chosen_.size();
        if (static_cast<int>(k) >= std::min(m_, n_)) return;
        for (int j = first; j < n_; ++j) {
            if (!(norms_[static_cast<std::size_t>(j)] > 0.0L)) continue;
            std::vector<long double> u = unit_[static_cast<std::size_t>(j)];
            for (std::size_t r = 0; r < k; ++r) Reflect(r, u);
            const long double length = std::sqrt(Squared(u, k));
            if (!(length > 1e-17L)) continue;  // depends on the set held
            const long double s = u[k] < 0.0L ? -length : length;
            for (std::size_t i = k; i < u.size(); ++i) u[i] /= s;
            u[k] += 1.0L;
            const std::vector<long double> qtyBefore = qty_;
            reflections_.push_back(u);
            // R's column: the reflections applied to the unit column.
            columns_.push_back(unit_[static_cast<std::size_t>(j)]);
            for (std::size_t r = 0; r <= k; ++r) Reflect(r, columns_.back());
            chosen_.push_back(j);
            Reflect(k, qty_);
            Consider();
            Grow(j + 1);
            chosen_.pop_back();
            columns_.pop_back();
            reflections_.pop_back();
            qty_ = qtyBefore;
        }
    }

    // The least-squares solution over the set held: kept when positive and
    // of a lower misfit than the best so far.
    void Consider() {
        const std::size_t p = chosen_.size();
        const long double misfit = std::sqrt(Squared(qty_, p));
        if (!(misfit < best_.misfit)) return;
        std::vector<long double> z(p);
        for (std::size_t r = p; r-- > 0;) {
            long double sum = qty_[r];
            for (std::size_t c = r + 1; c < p; ++c) sum -= columns_[c][r] * z[c];
            z[r] = sum / columns_[r][r];
            if (!(z[r] > 0.0L)) return;
        }
        best_.misfit = misfit;
        best_.x.assign(static_cast<std::size_t>(n_), 0.0);
        for (std::size_t r = 0; r < p; ++r) {
            const auto j = static_cast<std::size_t>(chosen_[r]);
            best_.x[j] = static_cast<double>(z[r] / norms_[j]);
        }
    }

    int m_, n_;
    std::vector<std::vector<long double>> unit_;
    std::vector<long double> norms_;
    std::vector<int> chosen_;
    std::vector<std::vector<long double>> reflections_, columns_;
    std::vector<long double> qty_;
    ActiveSetOptimum best_;
};

}  // namespace

ActiveSetOptimum BestOverActiveSets(const Matrix& a, const std::vector<double>& y) {
    return ActiveSetSearch(a, y).Run();
}

double KktViolation(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x) {
    double dataNorm = 0.0;
    for (double v : y) dataNorm += v * v;
    dataNorm = std::sqrt(dataNorm);
    const std::vector<double> w = Gradient(a, y, x);
    double worst = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j) {
        double columnNorm = 0.0;
        for (int i = 1; i <= a.rows; ++i) columnNorm += a(i, static_cast<int>(j) + 1) * a(i, static_cast<int>(j) + 1);
        const double scale = std::sqrt(columnNorm) * dataNorm;
        if (!(scale > 0.0)) continue;
        worst = std::max(worst, x[j] > 0.0 ? std::fabs(w[j]) / scale : std::max(0.0, w[j]) / scale);
    }
    return worst;
}

}  // namespace zelt_test
