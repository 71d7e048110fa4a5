#include "ComClass/inversion/EliminationSolver.h"

#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/Estimates.h"
#include "ComClass/inversion/NormalEquations.h"
#include "ComClass/inversion/Roughness.h"
#include "ComClass/inversion/SmoothDumps.h"
#include "ComClass/inversion/SolverLog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zelt::inversion {
namespace {

// The chi-square test halves GAMA while (CHI2 - NDATA) / NDATA exceeds this
// single-precision constant, widened: 0.05000000074505806.
constexpr double kChiSquareExcess = static_cast<double>(0.05f);
// GAMA is halved at most this many times a call; the solution after the last
// halving ends the call untested.
constexpr int kMostHalvings = 3;
// The continuation of the non-negative least squares brings unknowns back at
// most this many times their number (the budget of Lawson and Hanson's method).
constexpr int kMostReturnsPerUnknown = 3;

// The weight of the roughness (or the damping) from GAMA. The noise-scaled
// rule divides GAMA by the signal-to-noise ratio Y(1) / SIGMA, so that noisier
// data are smoothed harder; a zero GAMA weighs nothing whatever the data.
double Weight(WeightRule rule, double gama, double sigma, double firstDatum) {
    switch (rule) {
    case WeightRule::Fixed:
        return gama;
    case WeightRule::Zero:
        return 0.0;
    case WeightRule::NoiseScaled:
        break;
    }
    if (gama == 0.0) return 0.0;
    const double snr = firstDatum / sigma;
    return gama / snr;
}

// The height of the offset's column in the kept kernel. The damped solution
// damps D together with the amplitudes, so that the height is part of its
// result: there it is 1, a column of ones (D in the units of Y). The
// regularised solutions leave D unregularised, so that the height changes
// their result by rounding only; there it is the kernel's largest magnitude,
// so that the normal matrix keeps A^T A and the offset's entries of one
// magnitude: beside a column of ones, a kernel of magnitude c <= 1e-7 (one in
// V, say) sets c^2 beside NDATA, which the pseudo-inverse cannot keep apart,
// and the amplitudes would be lost. A kernel of zeros keeps the height 1.
double OffsetColumnHeight(PassSolution solution, const double* a, std::size_t count) {
    if (solution != PassSolution::Tikhonov) return 1.0;
    double largest = 0.0;
    for (std::size_t e = 0; e < count; ++e) largest = std::max(largest, std::fabs(a[e]));
    return largest > 0.0 && std::isfinite(largest) ? largest : 1.0;
}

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

bool Acceptable(const SolverSwitches& s, const SolverCall& c) {
    if (c.ndata < 1 || c.nunk < 1) return false;
    const std::int64_t columns = static_cast<std::int64_t>(c.nunk) + (s.offset ? 1 : 0);
    if (columns > INT32_MAX) return false;
    const auto nk = static_cast<std::int32_t>(columns);
    if (!ValidShapes({{c.ndata, nk}, {c.ndata, c.ndata}, {nk, nk}})) return false;
    // A kernel or data holding NaN or an infinity has no solution. (GAMA is
    // not checked: an infinite damping has its limit, the zero model, and a
    // GAMA that is not a number fails the solve or its final check.)
    if (!AllFinite(c.a, Elements(c.ndata, c.nunk)) || !AllFinite(c.y, static_cast<std::size_t>(c.ndata))) return false;
    // Y(1) = 0 would divide a non-zero GAMA by a zero signal-to-noise ratio.
    return !(s.weight == WeightRule::NoiseScaled && c.y[0] == 0.0 && c.gama != 0.0);
}

// One call's elimination: the kept unknowns, their kernel columns, the model
// over them, and the fit of the latest solution.
class Elimination {
public:
    Elimination(const SolverSwitches& s, const SolverCall& c, SolverLog& log);

    // Solves pass by pass until a model without negative amplitude (for the
    // non-negative least squares: until the optimum); writes X (and D) and
    // returns 0, or returns the failure status with X untouched.
    std::int32_t Run();

private:
    // What a pass ends with: the finish, the removal of unknown `index`
    // (1-based), or a failure with its status.
    struct Outcome {
        enum class Step { Finish, Remove, Fail };
        Step step = Step::Finish;
        int index = 0;
        std::int32_t status = 0;
    };
    // The decomposition of one outer pass: AD (singular values on its
    // diagonal), U and V (right singular vectors as rows).
    struct Decomposed {
        std::vector<double> ad, u, v;
    };
    // How a descent to the least-squares solution over the kept unknowns
    // ends: reached, the unknown brought back refused (Descend), or a failure.
    enum class Descent { Reached, Refused, Fail };

    // The kept kernel decomposed afresh, in storage sized for the unknowns
    // still kept, to the tolerance eps (0: to rounding); logs and returns L.
    // With `scales` (one per kept unknown), each column is divided by its
    // scale first.
    std::int32_t Decompose(Decomposed& dec, double eps, const std::vector<double>* scales = nullptr);
    Outcome TikhonovPass(const Decomposed& dec);
    Outcome DampedPass(const Decomposed& dec);
    Outcome UndampedPass(const Decomposed& dec);
    void SolveOver(const Decomposed& dec, int rank, double* out, const std::vector<double>* scales = nullptr);
    Outcome AfterSolution() const;
    void PlainSolution(const Decomposed& dec);
    void Residuals();
    void Remove(int index);
    int BringBack(std::int32_t unknown);
    void RestoreModel(const std::vector<std::int32_t>& kept, const std::vector<double>& model);
    void OffsetOnly();
    std::int32_t ContinueToOptimum();
    Descent Descend(int entering, std::int32_t& status);
    std::vector<double> KeptColumnNorms() const;
    bool Finish();

    std::int32_t Amplitudes() const { return nk_ - (s_.offset ? 1 : 0); }

    const SolverSwitches& s_;
    const SolverCall& c_;
    SolverLog& log_;
    const std::int32_t ndata_;
    std::int32_t nk_;
    std::vector<double> ak_;          // kept kernel, ndata x nk; the offset's constant column last
    std::vector<std::int32_t> kept_;  // the caller's indices (from 0) of the kept amplitudes, ascending
    std::vector<double> model_;       // nk values; the offset last
    std::vector<double> y_, ycal_, dely_;
    std::vector<double> columnNorms_;  // the Euclidean norm of each of the caller's columns (active-set method)
    double offsetHeight_ = 1.0;        // the offset D is offsetHeight_ times its model value
    double sigma_ = 0.0;
    int tests_ = 1;     // the pass counter of the chi-square test, kept over removals
    bool cut_ = false;  // the latest undamped solution left singular values out
};

Elimination::Elimination(const SolverSwitches& s, const SolverCall& c, SolverLog& log)
    : s_(s), c_(c), log_(log), ndata_(c.ndata), nk_(c.nunk + (s.offset ? 1 : 0)), ak_(Elements(c.ndata, nk_)),
      kept_(static_cast<std::size_t>(c.nunk)), model_(static_cast<std::size_t>(nk_), 0.0), y_(c.y, c.y + c.ndata),
      ycal_(static_cast<std::size_t>(c.ndata)), dely_(static_cast<std::size_t>(c.ndata)) {
    const std::size_t kernel = Elements(c.ndata, c.nunk);
    std::copy(c.a, c.a + kernel, ak_.begin());
    for (std::int32_t j = 0; j < c.nunk; ++j) kept_[static_cast<std::size_t>(j)] = j;
    if (!s.offset) return;
    offsetHeight_ = OffsetColumnHeight(s.solution, c.a, kernel);
    std::fill(ak_.begin() + static_cast<std::ptrdiff_t>(kernel), ak_.end(), offsetHeight_);
}

std::int32_t Elimination::Run() {
    log_.Problem(c_.a, c_.labels, c_.y, ndata_, c_.nunk);
    if (s_.output == SolverOutput::SmoothDumps) WriteSmoothRawKernel(c_.a, ndata_, c_.nunk);
    bool firstPass = true;
    for (;;) {
        // Every outer pass decomposes the kept kernel afresh.
        Decomposed dec;
        const std::int32_t status = Decompose(dec, kUavTolerance);
        if (firstPass && s_.output == SolverOutput::SmoothDumps)
            WriteSmoothDecomposition(dec.ad.data(), dec.u.data(), dec.v.data(), ndata_, nk_, c_.gama);
        firstPass = false;
        if (status != 0) return s_.decompositionFailure;

        const Outcome outcome = s_.solution == PassSolution::Tikhonov ? TikhonovPass(dec)
                                : s_.solution == PassSolution::Damped ? DampedPass(dec)
                                                                      : UndampedPass(dec);
        if (outcome.step == Outcome::Step::Fail) return outcome.status;
        if (outcome.step == Outcome::Step::Finish) break;
        Remove(outcome.index);
        if (Amplitudes() == 0) {
            OffsetOnly();
            break;
        }
    }
    if (s_.solution == PassSolution::Undamped) {
        const std::int32_t status = ContinueToOptimum();
        if (status != 0) return status;
    }
    return Finish() ? 0 : kSolverFailure;
}

std::int32_t Elimination::Decompose(Decomposed& dec, double eps, const std::vector<double>* scales) {
    dec = {ak_, std::vector<double>(Elements(ndata_, ndata_)), std::vector<double>(Elements(nk_, nk_))};
    if (scales) {
        const auto column = static_cast<std::size_t>(ndata_);
        for (std::size_t k = 0; k < scales->size(); ++k)
            for (std::size_t i = 0; i < column; ++i) dec.ad[k * column + i] /= (*scales)[k];
    }
    const std::int32_t status = DecomposeWith(dec.u.data(), dec.ad.data(), dec.v.data(), ndata_, nk_, eps);
    log_.Decomposition(status);
    return status;
}

// The least-squares solution over the singular values above the rounding
// level of the largest (RoundingRank) and not below the threshold, WS = V *
// S^-1 * U^T truncated, and its residuals: the spread SIGMA that scales the
// first weight of the pass. A decay kernel's smallest singular values lie at
// 1e-18 of its largest and below, rounding debris above the threshold:
// dividing by them drove the solution to 1e13 and beyond, and SIGMA, up to
// thousands of times the noise, to whatever rounding made it.
void Elimination::PlainSolution(const Decomposed& dec) {
    const ColumnMajor<const double> S(dec.ad.data(), ndata_), U(dec.u.data(), ndata_), V(dec.v.data(), nk_);
    const int rank = RoundingRank(dec.ad.data(), ndata_, nk_);
    int kept = 0;
    for (int k = 1; k <= rank; ++k)
        if (S(k, k) >= s_.plainThreshold) ++kept;
    std::vector<double> ws(Elements(nk_, ndata_));
    const ColumnMajor<double> WS(ws.data(), nk_);
    for (int i = 1; i <= nk_; ++i)
        for (int j = 1; j <= ndata_; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= kept; ++k) sum += V(k, i) / S(k, k) * U(j, k);
            WS(i, j) = sum;
        }
    LsEstimate(y_.data(), ws.data(), model_.data(), nk_, ndata_);
    Residuals();
}

void Elimination::Residuals() {
    if (nk_ == 0) {
        // Nothing kept: the model predicts 0.
        std::fill(ycal_.begin(), ycal_.end(), 0.0);
        dely_ = y_;
        return;
    }
    GetResidual(y_.data(), ak_.data(), model_.data(), ycal_.data(), dely_.data(), sigma_, ndata_, nk_);
}

// Regularised normal equations (AK^T AK + GW * DIFF^T DIFF) X = AK^T Y, solved
// again with half the GAMA while the residuals' mean stands out against their
// spread: CHI2 = sum DELY^2 / SIGMA^2 = NDATA * (1 + mean^2 / SIGMA^2).
Elimination::Outcome Elimination::TikhonovPass(const Decomposed& dec) {
    if (s_.plainThreshold >= 0.0) PlainSolution(dec);

    // AK^T AK is formed once and serves every inner pass of this outer pass.
    const std::vector<double> roughness = RoughnessGram(s_.differenceOrder, nk_, Amplitudes());
    RegularisedNormalEquations normal(ak_.data(), ndata_, nk_);

    for (;;) {
        const double gw = Weight(s_.weight, c_.gama, sigma_, y_[0]);
        if (normal.Solve(roughness.data(), gw, y_.data(), model_.data()) != 0)
            return {Outcome::Step::Fail, 0, s_.decompositionFailure};
        Residuals();
        if (s_.output == SolverOutput::SmoothDumps)
            WriteSmoothPass(y_.data(), ycal_.data(), dely_.data(), ndata_, model_.data(), nk_);

        const Outcome outcome = AfterSolution();
        if (outcome.step == Outcome::Step::Remove) return outcome;

        double chi2 = 0.0;
        for (int i = 0; i < ndata_; ++i) chi2 += dely_[i] * dely_[i] / sigma_ / sigma_;
        if (tests_ > kMostHalvings) return outcome;
        ++tests_;
        // A quotient that is not a number fails the comparison and finishes.
        if ((chi2 - ndata_) / ndata_ > kChiSquareExcess) {
            c_.gama *= 0.5;
            continue;
        }
        return outcome;
    }
}

// The damped solution sum_k V_k * s_k / (s_k^2 + ALPHA) * U_k^T Y, ALPHA from
// GAMA and the spread of the plain solution's residuals.
Elimination::Outcome Elimination::DampedPass(const Decomposed& dec) {
    PlainSolution(dec);
    const double alpha = Weight(s_.weight, c_.gama, sigma_, y_[0]);
    SvdEstimate(y_.data(), dec.u.data(), dec.ad.data(), dec.v.data(), alpha, model_.data(), ndata_, nk_);
    return AfterSolution();
}

// The least-squares solution over the resolvable singular values (those
// above kResolvableRatio times the largest): dividing by the smaller ones
// lets rounding decide the model, which on an exponential kernel splits one
// decay into spikes of its own choosing. The log shows the fit of the model
// held before it (zero in the first pass, then the previous solution without
// the removed unknown).
Elimination::Outcome Elimination::UndampedPass(const Decomposed& dec) {
    const int rank = ResolvableRank(dec.ad.data(), ndata_, nk_);
    cut_ = rank < nk_;
    SolveOver(dec, rank, model_.data());
    return AfterSolution();
}

// A pass of the log: the fit of the model held, then the least-squares
// solution over the `rank` leading singular values, written to `out`. With
// `scales`, the decomposition is that of the kernel whose columns were divided
// by them, and the solution is scaled back to the kept unknowns.
void Elimination::SolveOver(const Decomposed& dec, int rank, double* out, const std::vector<double>* scales) {
    Residuals();
    log_.Fit(y_.data(), ycal_.data(), ndata_);
    SvdEstimateOver(y_.data(), dec.u.data(), dec.ad.data(), dec.v.data(), 0.0, out, ndata_, nk_, rank);
    if (scales)
        for (std::size_t k = 0; k < scales->size(); ++k) out[k] /= (*scales)[k];
    log_.Model(out, nk_);
}

// The most negative amplitude is removed (the lowest index of equal ones);
// the offset is never a candidate.
Elimination::Outcome Elimination::AfterSolution() const {
    int imin = 1;
    double xmin = model_[0];
    for (int i = 2; i <= Amplitudes(); ++i)
        if (model_[i - 1] < xmin) {
            xmin = model_[i - 1];
            imin = i;
        }
    if (xmin < 0.0) return {Outcome::Step::Remove, imin, 0};
    return {Outcome::Step::Finish, 0, 0};
}

// The unknown leaves the model, the kept indices and the kernel; those after
// it move down one place (the offset stays last).
void Elimination::Remove(int index) {
    const auto at = static_cast<std::ptrdiff_t>(index - 1);
    model_.erase(model_.begin() + at);
    kept_.erase(kept_.begin() + at);
    const auto column = static_cast<std::ptrdiff_t>(ndata_);
    ak_.erase(ak_.begin() + at * column, ak_.begin() + (at + 1) * column);
    --nk_;
    if (s_.kept) s_.kept->nk = nk_;
}

// The caller's unknown comes back into the model at its place in the caller's
// order, with the value 0 and its kernel column; returns its position (from 0).
int Elimination::BringBack(std::int32_t unknown) {
    const auto at = std::lower_bound(kept_.begin(), kept_.end(), unknown) - kept_.begin();
    const auto column = static_cast<std::ptrdiff_t>(ndata_);
    const double* source = c_.a + static_cast<std::ptrdiff_t>(unknown) * column;
    ak_.insert(ak_.begin() + at * column, source, source + column);
    kept_.insert(kept_.begin() + at, unknown);
    model_.insert(model_.begin() + at, 0.0);
    ++nk_;
    if (s_.kept) s_.kept->nk = nk_;
    return static_cast<int>(at);
}

// The kept unknowns (caller's indices, ascending) and their model values
// become these, the kernel columns with them (no offset).
void Elimination::RestoreModel(const std::vector<std::int32_t>& kept, const std::vector<double>& model) {
    kept_ = kept;
    model_ = model;
    nk_ = static_cast<std::int32_t>(kept.size());
    ak_.resize(Elements(ndata_, nk_));
    const auto column = static_cast<std::ptrdiff_t>(ndata_);
    for (std::size_t k = 0; k < kept.size(); ++k)
        std::copy(c_.a + kept[k] * column, c_.a + (kept[k] + 1) * column,
                  ak_.begin() + static_cast<std::ptrdiff_t>(k) * column);
    if (s_.kept) s_.kept->nk = nk_;
}

// No amplitude is left: the model is zero, and the offset, alone, fits the
// data best as their mean.
void Elimination::OffsetOnly() {
    std::fill(model_.begin(), model_.end(), 0.0);
    if (!s_.offset) return;
    double sum = 0.0;
    for (double v : y_) sum += v;
    model_.back() = sum / ndata_ / offsetHeight_;
}

// The elimination ends with a non-negative model, but not in general with the
// best one: an unknown removed because it was the most negative of an early
// pass may lower the misfit of the final one. Lawson and Hanson's active-set
// method finishes from here. With w = A^T (Y - A X), X is the non-negative
// least-squares solution when w_j <= 0 wherever X_j = 0 and w_j = 0 wherever
// X_j > 0 (to the tolerance below). While a removed unknown has w_j > 0, the
// one of the steepest descent (the largest w_j / |A_j|, the lowest index of
// equal ones) comes back and the model descends towards the least-squares
// solution over the kept unknowns (Descend); each such return lowers the
// misfit, so no set of kept unknowns comes twice.
//
// Every test judges an unknown on the scale of its own column: w_j against the
// rounding of its own terms, the steepest descent per unit length of A_j, and
// the least-squares solutions on the kept columns scaled to unit length. A
// column scaled by c scales its w_j, its tolerance and the length of A_j by c
// alike, so that the scale of a column (1e-8 beside 1e8, say) changes the
// model's path and its misfit by rounding only; judged against the whole
// kernel, the gradient of a small column that would still lower the misfit
// would lie below the rounding of the large ones.
//
// A model of the elimination that meets these conditions is kept as it is.
// Otherwise the method starts from it, first solved to rounding when w is off
// 0 over the kept unknowns; the method needs the kept columns independent of
// each other, which they are when the elimination's last solution used every
// singular value. When it left some out, the kept columns may depend on each
// other to rounding, and the method starts from the zero model instead.
std::int32_t Elimination::ContinueToOptimum() {
    const std::size_t n = static_cast<std::size_t>(c_.nunk);
    const double dataNorm = EuclideanNorm(y_.data(), y_.size());
    const ColumnMajor<const double> A(c_.a, ndata_);
    const auto column = static_cast<std::size_t>(ndata_);
    columnNorms_.resize(n);
    for (std::size_t j = 0; j < n; ++j) columnNorms_[j] = EuclideanNorm(c_.a + j * column, column);

    // w of the model held, the misfit |Y - A X| and the tolerance of each w_j:
    // max(m, n) units of rounding of the terms of A_j^T Y and of A_j^T A X,
    // |A_j| (|Y| + sum_k |A_k| |X_k|).
    std::vector<double> w(n), tolerance(n);
    double misfit = 0.0;
    const auto gradient = [&] {
        Residuals();
        misfit = EuclideanNorm(dely_.data(), dely_.size());
        double modelTerms = 0.0;
        for (std::int32_t k = 0; k < Amplitudes(); ++k)
            modelTerms += columnNorms_[static_cast<std::size_t>(kept_[k])] * std::fabs(model_[k]);
        const double rounding = RankTolerance(ndata_, c_.nunk) * (dataNorm + modelTerms);
        for (std::size_t j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 1; i <= ndata_; ++i) sum += A(i, static_cast<int>(j) + 1) * dely_[i - 1];
            w[j] = sum;
            tolerance[j] = rounding * columnNorms_[j];
        }
    };
    // Whether w is off 0 over the kept unknowns.
    const auto keptOff = [&] {
        bool off = false;
        for (std::int32_t k = 0; k < Amplitudes(); ++k) {
            const auto j = static_cast<std::size_t>(kept_[k]);
            off = off || (model_[k] > 0.0 ? std::fabs(w[j]) > tolerance[j] : w[j] > tolerance[j]);
        }
        return off;
    };
    // The removed unknown of the steepest descent among those whose w lies
    // above its tolerance, or -1. (A column of zeros has w = 0 and never comes.)
    std::vector<char> refused(n, 0);
    const auto mostDescending = [&] {
        int best = -1;
        double steepest = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const bool removed = !std::binary_search(kept_.begin(), kept_.end(), static_cast<std::int32_t>(j));
            if (!removed || refused[j] || !(w[j] > tolerance[j])) continue;
            const double slope = w[j] / columnNorms_[j];
            if (best < 0 || slope > steepest) {
                best = static_cast<int>(j);
                steepest = slope;
            }
        }
        return best;
    };

    gradient();
    const bool off = keptOff();
    if (!off && mostDescending() < 0) return 0;
    // The elimination's model, in case the method ends above its misfit: in
    // exact arithmetic it cannot, but where columns nearly depend on each
    // other the conditions hold to rounding at models whose misfits differ in
    // their last digits (a noise-free kernel of many more unknowns than data,
    // say), and the method started from the zero model may stop at one of
    // them above the elimination's. The model of the lower misfit is kept.
    const std::vector<std::int32_t> keptStart = kept_;
    const std::vector<double> modelStart = model_;
    const double misfitStart = misfit;
    std::int32_t status = 0;
    if (cut_) {
        for (std::int32_t k = Amplitudes(); k >= 1; --k) Remove(k);
    } else if (off && Descend(-1, status) == Descent::Fail) {
        return status;
    }

    for (int returns = 0;;) {
        gradient();
        const int best = mostDescending();
        if (best < 0) break;

        // The model before the return, kept in case the return gains nothing.
        const std::vector<std::int32_t> keptBefore = kept_;
        const std::vector<double> modelBefore = model_;
        const double misfitBefore = misfit;

        const int at = BringBack(best);
        bool undone = false;
        switch (Descend(at, status)) {
        case Descent::Fail:
            return status;
        case Descent::Refused:
            // Its column adds nothing the kept ones cannot give (to
            // rounding): it leaves again and is not offered until the model
            // changes.
            Remove(at + 1);
            refused[static_cast<std::size_t>(best)] = 1;
            break;
        case Descent::Reached:
            // In exact arithmetic every return lowers the misfit. Once
            // rounding decides whether it does, the optimum is reached: a
            // return that does not lower it is undone, and the method ends.
            gradient();
            if (!(misfit < misfitBefore)) {
                RestoreModel(keptBefore, modelBefore);
                misfit = misfitBefore;
                undone = true;
                break;
            }
            // Refusals are bounded by the unknowns between two returns, the
            // returns by this budget.
            if (++returns > kMostReturnsPerUnknown * c_.nunk) return kSolverFailure;
            std::fill(refused.begin(), refused.end(), 0);
            break;
        }
        if (undone) break;
    }
    if (!(misfit <= misfitStart)) RestoreModel(keptStart, modelStart);
    return 0;
}

// From the (non-negative) model held towards Z, the least-squares solution over
// the kept unknowns: when Z has no amplitude at or below 0 it becomes the
// model; otherwise the model moves along Z - X until its first amplitude
// reaches 0, the amplitudes at 0 leave, and the rest is solved again. Each pass
// decomposes the kept kernel to rounding and writes the log records of a pass.
// `entering` (from 0) is the unknown just brought back, or -1; it is refused
// when its column depends on the kept ones to rounding or its own value in Z
// is not positive.
Elimination::Descent Elimination::Descend(int entering, std::int32_t& status) {
    for (int pass = 0; pass <= c_.nunk; ++pass) {
        Decomposed dec;
        const std::vector<double> scales = KeptColumnNorms();
        if (Decompose(dec, 0.0, &scales) != 0) {
            status = s_.decompositionFailure;
            return Descent::Fail;
        }
        const int rank = RoundingRank(dec.ad.data(), ndata_, nk_);
        std::vector<double> z(static_cast<std::size_t>(nk_));
        SolveOver(dec, rank, z.data(), &scales);
        if (pass == 0 && entering >= 0 && (rank < nk_ || !(z[static_cast<std::size_t>(entering)] > 0.0)))
            return Descent::Refused;

        // The step along Z - X that brings the first amplitude to 0.
        double step = 1.0;
        int blocking = -1;
        for (std::int32_t k = 0; k < Amplitudes(); ++k) {
            if (z[k] > 0.0) continue;
            const double ratio = model_[k] > 0.0 ? model_[k] / (model_[k] - z[k]) : 0.0;
            if (blocking < 0 || ratio < step) {
                step = ratio;
                blocking = k;
            }
        }
        if (blocking < 0) {
            model_ = z;
            return Descent::Reached;
        }
        for (std::int32_t k = 0; k < nk_; ++k) model_[k] += step * (z[k] - model_[k]);
        model_[static_cast<std::size_t>(blocking)] = 0.0;
        for (std::int32_t k = Amplitudes(); k >= 1; --k)
            if (!(model_[static_cast<std::size_t>(k - 1)] > 0.0)) Remove(k);
        if (Amplitudes() == 0) {
            OffsetOnly();
            return Descent::Reached;
        }
    }
    status = kSolverFailure;
    return Descent::Fail;
}

// The lengths of the kept columns, by which the active-set method scales them
// to unit length; a column of zeros (or one beyond the double range) keeps
// the scale 1.
std::vector<double> Elimination::KeptColumnNorms() const {
    std::vector<double> norms(kept_.size());
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        const double norm = columnNorms_[static_cast<std::size_t>(kept_[k])];
        norms[k] = norm > 0.0 && std::isfinite(norm) ? norm : 1.0;
    }
    return norms;
}

// Each caller unknown takes the value of the first kept unknown with an
// equal label, or 0 when it was removed. A model (or offset) that left the
// double range on the way, with data or a kernel near its limits, is a
// failure: nothing is written then.
bool Elimination::Finish() {
    std::vector<double> result(static_cast<std::size_t>(c_.nunk), 0.0);
    for (std::size_t i = 0; i < result.size(); ++i)
        for (std::size_t k = 0; k < kept_.size(); ++k)
            if (c_.labels[kept_[k]] == c_.labels[i]) {
                result[i] = model_[k];
                break;
            }
    const double offset = s_.offset ? model_.back() * offsetHeight_ : 0.0;
    if (!AllFinite(result.data(), result.size()) || !std::isfinite(offset)) return false;
    if (s_.offset) *c_.d = offset;
    std::copy(result.begin(), result.end(), c_.x);
    log_.Result(c_.x, c_.nunk);
    if (s_.output == SolverOutput::SmoothDumps) WriteSmoothResult(c_.x, c_.nunk);
    return true;
}

}  // namespace

void SolveByElimination(const SolverSwitches& s, const SolverCall& c) noexcept {
    if (!Acceptable(s, c)) {
        c.ierr = kSolverFailure;
        return;
    }
    const KeptCounts previous = s.kept ? *s.kept : KeptCounts{};
    SolverLog log(s.output, c.ndata, c.nunk, previous);
    if (s.kept) *s.kept = {c.nunk, c.ndata};
    if (s.weight == WeightRule::Zero) c.gama = 0.0;
    try {
        Elimination elimination(s, c, log);
        const std::int32_t status = elimination.Run();
        if (status != 0) c.ierr = status;
    } catch (...) {
        // Work storage that cannot be allocated, at set-up or after a removal.
        c.ierr = s.allocationFailure;
    }
}

}  // namespace zelt::inversion
