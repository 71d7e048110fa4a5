#include "ComClass/inversion/ActiveSetMethod.h"

#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/SolverTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace zelt::inversion {
namespace {

// The method brings unknowns back at most this many times their number.
constexpr int kMostReturnsPerUnknown = 3;

// The Euclidean norm of count values, scaled by the largest so that the
// squares neither overflow nor underflow.
double EuclideanNorm(const double* v, std::size_t count) {
    double largest = 0.0;
    for (std::size_t e = 0; e < count; ++e) largest = std::max(largest, std::fabs(v[e]));
    if (!(largest > 0.0) || !std::isfinite(largest)) return largest;
    double sum = 0.0;
    for (std::size_t e = 0; e < count; ++e) {
        const double scaled = v[e] / largest;
        sum += scaled * scaled;
    }
    return largest * std::sqrt(sum);
}

// Values with their unknowns, the largest value first, the lower index first
// among equal ones.
bool LargestFirst(const std::pair<double, std::int32_t>& l, const std::pair<double, std::int32_t>& r) {
    return l.first > r.first || (l.first == r.first && l.second < r.second);
}

double Dot(const double* a, const double* b, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += a[i] * b[i];
    return sum;
}

// The Householder QR factorisation Q^T C = [R; 0] of chosen columns C (m
// values each, of about unit length). Reflection k maps column k, from row k
// down, onto a multiple of the k-th unit vector; it is kept in the LINPACK
// form: u from row k down, scaled so that u_k lies in [1, 2], and
// H = I - u u^T / u_k.
class Factorisation {
public:
    explicit Factorisation(std::size_t rows) : m_(rows) {}

    // Starts the factorisation of no column.
    void Clear() {
        p_ = 0;
        h_.clear();
        diag_.clear();
    }

    // Adds a column after those factored, unless it lies within `floor` of
    // their span (the length of what their reflections leave of it from row
    // p down): false then, and nothing changes.
    bool Append(const double* column, double floor) {
        if (p_ >= m_) return false;
        std::vector<double> u(column, column + m_);
        ApplyQt(u.data());
        const std::size_t k = p_;
        const double length = EuclideanNorm(u.data() + k, m_ - k);
        if (!(length > floor)) return false;
        const double s = u[k] < 0.0 ? -length : length;
        for (std::size_t i = k; i < m_; ++i) u[i] /= s;
        u[k] += 1.0;
        h_.insert(h_.end(), u.begin(), u.end());
        diag_.push_back(-s);
        ++p_;
        return true;
    }

    // v := Q^T v.
    void ApplyQt(double* v) const {
        for (std::size_t k = 0; k < p_; ++k) Reflect(k, v);
    }
    // v := Q v.
    void ApplyQ(double* v) const {
        for (std::size_t k = p_; k-- > 0;) Reflect(k, v);
    }
    // z := R^-1 times the first p values of Q^T y.
    void Solve(const double* qty, double* z) const {
        for (std::size_t k = p_; k-- > 0;) {
            double sum = qty[k];
            for (std::size_t j = k + 1; j < p_; ++j) sum -= h_[k + j * m_] * z[j];
            z[k] = sum / diag_[k];
        }
    }

private:
    void Reflect(std::size_t k, double* v) const {
        const double* u = h_.data() + k * m_;
        const double t = -Dot(u + k, v + k, m_ - k) / u[k];
        for (std::size_t i = k; i < m_; ++i) v[i] += t * u[i];
    }

    std::size_t m_;
    std::size_t p_ = 0;
    std::vector<double> h_;     // m x p: the reflections from the diagonal down, R above it
    std::vector<double> diag_;  // R's diagonal
};

class ActiveSet {
public:
    ActiveSet(const double* a, const double* y, std::int32_t ndata, std::int32_t nunk, SolverLog& log);

    // False when the length of a column or of the data left the double range.
    bool Scaled() const { return scaled_; }
    std::int32_t Run(NonNegativeModel& model);

private:
    enum class Descent { Reached, Refused, Fail };

    const double* Unit(std::int32_t j) const { return unit_.data() + static_cast<std::size_t>(j) * m_; }
    bool Factor(double floor);
    void ProjectData();
    std::vector<double> Solve() const;
    std::vector<double> Prediction(const std::vector<double>& x) const;
    double Misfit(const std::vector<double>& x) const;
    double MisfitRounding(const std::vector<double>& x) const;
    int Candidate();
    Descent Descend(int entering);
    void LogPass(const std::vector<double>& z);
    NonNegativeModel Model() const;

    std::size_t m_;
    std::int32_t n_;
    const double* y_;
    SolverLog& log_;
    std::vector<double> lengths_;  // |A_j|; 0 for a column of zeros
    std::vector<double> unit_;     // A_j / |A_j|, m x n
    double dataNorm_ = 0.0;
    bool scaled_ = true;
    double rounding_;                 // the rank tolerance: a unit column within it of a span lies in it
    std::vector<std::int32_t> kept_;  // the kept unknowns in the order of the factorisation
    std::vector<double> x_;           // the model on the unit columns: X_j |A_j|, n values, 0 where not kept
    Factorisation qr_;
    std::vector<double> qty_;  // Q^T Y for the kept columns
    std::vector<char> refused_;
};

ActiveSet::ActiveSet(const double* a, const double* y, std::int32_t ndata, std::int32_t nunk, SolverLog& log)
    : m_(static_cast<std::size_t>(ndata)), n_(nunk), y_(y), log_(log), lengths_(static_cast<std::size_t>(nunk)),
      unit_(m_ * static_cast<std::size_t>(nunk), 0.0), rounding_(RankTolerance(ndata, nunk)),
      x_(static_cast<std::size_t>(nunk), 0.0), qr_(m_), refused_(static_cast<std::size_t>(nunk), 0) {
    dataNorm_ = EuclideanNorm(y, m_);
    scaled_ = std::isfinite(dataNorm_);
    for (std::size_t j = 0; j < lengths_.size(); ++j) {
        const double* column = a + j * m_;
        lengths_[j] = EuclideanNorm(column, m_);
        if (!std::isfinite(lengths_[j])) scaled_ = false;
        if (lengths_[j] > 0.0)
            for (std::size_t i = 0; i < m_; ++i) unit_[j * m_ + i] = column[i] / lengths_[j];
    }
}

// The factorisation of the kept columns in their order, and Q^T Y; false
// when a column lies within `floor` of the span of those before it.
bool ActiveSet::Factor(double floor) {
    qr_.Clear();
    for (std::int32_t j : kept_)
        if (!qr_.Append(Unit(j), floor)) return false;
    ProjectData();
    return true;
}

void ActiveSet::ProjectData() {
    qty_.assign(y_, y_ + m_);
    qr_.ApplyQt(qty_.data());
}

// The least-squares solution over the kept columns, as a model of n values.
std::vector<double> ActiveSet::Solve() const {
    std::vector<double> over(kept_.size()), z(static_cast<std::size_t>(n_), 0.0);
    qr_.Solve(qty_.data(), over.data());
    for (std::size_t k = 0; k < kept_.size(); ++k) z[static_cast<std::size_t>(kept_[k])] = over[k];
    return z;
}

std::vector<double> ActiveSet::Prediction(const std::vector<double>& x) const {
    std::vector<double> prediction(m_, 0.0);
    for (std::int32_t j : kept_) {
        const double* column = Unit(j);
        const double value = x[static_cast<std::size_t>(j)];
        for (std::size_t i = 0; i < m_; ++i) prediction[i] += column[i] * value;
    }
    return prediction;
}

// |Y - A X| over the kept unknowns.
double ActiveSet::Misfit(const std::vector<double>& x) const {
    std::vector<double> residual = Prediction(x);
    for (std::size_t i = 0; i < m_; ++i) residual[i] = y_[i] - residual[i];
    return EuclideanNorm(residual.data(), m_);
}

// One unit of rounding of the terms whose difference the misfit is: |Y| and
// the |A_j X_j|.
double ActiveSet::MisfitRounding(const std::vector<double>& x) const {
    double terms = dataNorm_;
    for (std::int32_t j : kept_) terms += std::fabs(x[static_cast<std::size_t>(j)]);
    return std::numeric_limits<double>::epsilon() * terms;
}

// The removed unknown of the steepest descent whose w_j lies above the
// rounding of its own terms, or -1; the kept columns are factored, and the
// model is the least-squares solution over them.
//
// With Q^T Y = [c; t_Y] and Q^T A_j = [d; t_j] (t: the rows beyond the count
// of kept columns), the residual is Q [0; t_Y] and w_j = t_j . t_Y. Both parts
// are what the kept columns cannot reach; each of the p reflections that form
// them rounds by about a unit of |Y| and of |A_j| = 1, and these roundings
// add up like random ones, to about sqrt(p + 1) units. w_j is judged against
// that many units of |t_Y| + |t_j| |Y|, so that a column whose gain is at the
// rounding level of the misfit is not offered; what rounding still decides is
// caught by the descent (a returning value that is not positive, or a misfit
// that is not lower, undoes the return). A column within rounding of the span
// of the kept ones (|t_j| at the rank tolerance) would make the factorisation
// meaningless and never comes back. The steepest descent is the largest w_j
// on the unit columns (w_j / |A_j| of the caller's).
int ActiveSet::Candidate() {
    const std::size_t p = kept_.size();
    if (p >= m_) return -1;
    const double* tY = qty_.data() + p;
    const double tYNorm = EuclideanNorm(tY, m_ - p);
    if (!(tYNorm > 0.0)) return -1;
    const double unit = std::sqrt(static_cast<double>(p + 1)) * std::numeric_limits<double>::epsilon();
    std::vector<double> residual(m_, 0.0);
    std::copy(tY, tY + (m_ - p), residual.begin() + static_cast<std::ptrdiff_t>(p));
    qr_.ApplyQ(residual.data());

    // Screened by w_j from the residual, one product a column: |t_j| <= 1
    // bounds the tolerance from below.
    std::vector<std::pair<double, std::int32_t>> offered;
    for (std::int32_t j = 0; j < n_; ++j) {
        const auto u = static_cast<std::size_t>(j);
        if (refused_[u] || !(lengths_[u] > 0.0) || std::find(kept_.begin(), kept_.end(), j) != kept_.end()) continue;
        const double w = Dot(Unit(j), residual.data(), m_);
        if (w > unit * tYNorm) offered.emplace_back(w, j);
    }
    std::sort(offered.begin(), offered.end(), LargestFirst);
    std::vector<double> t(m_);
    for (const auto& candidate : offered) {
        std::copy(Unit(candidate.second), Unit(candidate.second) + m_, t.begin());
        qr_.ApplyQt(t.data());
        const double tNorm = EuclideanNorm(t.data() + p, m_ - p);
        const double w = Dot(t.data() + p, tY, m_ - p);
        if (tNorm > 2.0 * rounding_ && w > unit * (tYNorm + tNorm * dataNorm_)) return candidate.second;
    }
    return -1;
}

// The log records of a pass: "L = " 0 (a factorisation has no status), the
// fit of the model held, and the solution z over the kept unknowns in the
// caller's order, both in the caller's units.
void ActiveSet::LogPass(const std::vector<double>& z) {
    log_.Decomposition(0);
    const std::vector<double> prediction = Prediction(x_);
    log_.Fit(y_, prediction.data(), static_cast<std::int32_t>(m_));
    std::vector<std::int32_t> order = kept_;
    std::sort(order.begin(), order.end());
    std::vector<double> values;
    for (std::int32_t j : order)
        values.push_back(z[static_cast<std::size_t>(j)] / lengths_[static_cast<std::size_t>(j)]);
    log_.Model(values.data(), static_cast<std::int32_t>(values.size()));
}

// From the (non-negative) model held towards Z, the least-squares solution
// over the kept unknowns: when Z has no value at or below 0 it becomes the
// model; otherwise the model moves along Z - X until its first value reaches
// 0, the unknowns at 0 leave, and the rest is solved again. `entering` is the
// unknown just brought back (last in the factorisation), or -1; it is refused
// when its own value in Z is not positive. Every solve writes a pass to the
// log. The kept columns are factored on return.
ActiveSet::Descent ActiveSet::Descend(int entering) {
    for (std::int32_t pass = 0; pass <= n_; ++pass) {
        // Each column kept passed the entry test against the columns before
        // it; leaving columns out only moves it further from their span.
        if (!Factor(rounding_)) return pass == 0 && entering >= 0 ? Descent::Refused : Descent::Fail;
        const std::vector<double> z = Solve();
        LogPass(z);
        if (pass == 0 && entering >= 0 && !(z[static_cast<std::size_t>(entering)] > 0.0)) return Descent::Refused;

        // The step along Z - X that brings the first value to 0.
        double step = 1.0;
        int blocking = -1;
        for (std::int32_t j : kept_) {
            const auto u = static_cast<std::size_t>(j);
            if (z[u] > 0.0) continue;
            const double ratio = x_[u] > 0.0 ? x_[u] / (x_[u] - z[u]) : 0.0;
            if (blocking < 0 || ratio < step) {
                step = ratio;
                blocking = j;
            }
        }
        if (blocking < 0) {
            x_ = z;
            return Descent::Reached;
        }
        for (std::int32_t j : kept_) {
            const auto u = static_cast<std::size_t>(j);
            x_[u] += step * (z[u] - x_[u]);
        }
        x_[static_cast<std::size_t>(blocking)] = 0.0;
        std::vector<std::int32_t> staying;
        for (std::int32_t j : kept_) {
            if (x_[static_cast<std::size_t>(j)] > 0.0) staying.push_back(j);
            else x_[static_cast<std::size_t>(j)] = 0.0;
        }
        kept_ = staying;
        if (kept_.empty()) return Factor(rounding_) ? Descent::Reached : Descent::Fail;
    }
    return Descent::Fail;
}

// The model held, in the caller's order and units.
NonNegativeModel ActiveSet::Model() const {
    NonNegativeModel model;
    model.kept = kept_;
    std::sort(model.kept.begin(), model.kept.end());
    for (std::int32_t j : model.kept)
        model.values.push_back(x_[static_cast<std::size_t>(j)] / lengths_[static_cast<std::size_t>(j)]);
    return model;
}

std::int32_t ActiveSet::Run(NonNegativeModel& model) {
    // The start: the model's unknowns above 0, the largest terms A_j X_j
    // first. The method needs the kept columns independent: one within
    // rounding of the span of those before it starts at 0.
    std::vector<std::pair<double, std::int32_t>> start;
    for (std::size_t k = 0; k < model.kept.size(); ++k) {
        const auto j = static_cast<std::size_t>(model.kept[k]);
        if (!(model.values[k] > 0.0) || !(lengths_[j] > 0.0)) continue;
        x_[j] = model.values[k] * lengths_[j];
        kept_.push_back(model.kept[k]);
        start.emplace_back(x_[j], model.kept[k]);
    }
    const double startMisfit = Misfit(x_);
    std::sort(start.begin(), start.end(), LargestFirst);
    kept_.clear();
    qr_.Clear();
    for (const auto& term : start) {
        if (qr_.Append(Unit(term.second), 2.0 * rounding_)) kept_.push_back(term.second);
        else x_[static_cast<std::size_t>(term.second)] = 0.0;
    }
    ProjectData();
    if (!kept_.empty()) {
        // A start of independent columns that is the least-squares solution
        // over them to rounding (its prediction that of the solution, which
        // is positive) goes on as it is; when no removed unknown would
        // improve it either, it is the optimum already. Otherwise the method
        // first descends from it to that solution.
        const std::vector<double> z = Solve();
        bool solved = kept_.size() == start.size();
        std::vector<double> step(x_.size(), 0.0);
        for (std::int32_t j : kept_) {
            const auto u = static_cast<std::size_t>(j);
            solved = solved && z[u] > 0.0;
            step[u] = z[u] - x_[u];
        }
        const std::vector<double> change = Prediction(step);
        solved = solved && EuclideanNorm(change.data(), m_) <= MisfitRounding(z);
        if (solved && Candidate() < 0) return 0;
        if (!solved && Descend(-1) == Descent::Fail) {
            model = Model();
            return kSolverFailure;
        }
    }

    for (int returns = 0;;) {
        const int best = Candidate();
        if (best < 0) break;
        const std::vector<std::int32_t> keptBefore = kept_;
        const std::vector<double> modelBefore = x_;
        const double misfitBefore = Misfit(x_);
        kept_.push_back(best);
        const Descent descent = Descend(best);
        if (descent == Descent::Fail) {
            model = Model();
            return kSolverFailure;
        }
        // In exact arithmetic every return lowers the misfit. One that
        // does not (its gain is rounding) is undone, and the unknown is not
        // offered again until the model changes.
        if (descent == Descent::Refused || !(Misfit(x_) < misfitBefore)) {
            kept_ = keptBefore;
            x_ = modelBefore;
            refused_[static_cast<std::size_t>(best)] = 1;
            if (!Factor(rounding_)) {
                model = Model();
                return kSolverFailure;
            }
            continue;
        }
        if (++returns > kMostReturnsPerUnknown * n_) {
            model = Model();
            return kSolverFailure;
        }
        std::fill(refused_.begin(), refused_.end(), 0);
    }
    // In exact arithmetic the method cannot end above its start; where
    // columns nearly depend on each other, rounding decides between models
    // whose misfits differ in their last digits, and the start is kept when
    // it fits better.
    if (Misfit(x_) <= startMisfit) model = Model();
    return 0;
}

}  // namespace

std::int32_t FinishNonNegative(const double* a, const double* y, std::int32_t ndata, std::int32_t nunk, SolverLog& log,
                               NonNegativeModel& model) {
    ActiveSet method(a, y, ndata, nunk, log);
    if (!method.Scaled()) return kSolverFailure;
    return method.Run(model);
}

}  // namespace zelt::inversion
