#include "ComClass/inversion/EliminationSolver.h"

#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/inversion/ActiveSetMethod.h"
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
    // The kept kernel decomposed afresh, in storage sized for the unknowns
    // still kept, to the tolerance eps; logs and returns L.
    std::int32_t Decompose(Decomposed& dec, double eps);
    Outcome TikhonovPass(const Decomposed& dec);
    Outcome DampedPass(const Decomposed& dec);
    Outcome UndampedPass(const Decomposed& dec);
    void SolveOver(const Decomposed& dec, int rank, double* out);
    Outcome AfterSolution() const;
    void PlainSolution(const Decomposed& dec);
    void Residuals();
    void Remove(int index);
    void RestoreModel(const std::vector<std::int32_t>& kept, const std::vector<double>& model);
    void OffsetOnly();
    std::int32_t ContinueToOptimum();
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
    double offsetHeight_ = 1.0;  // the offset D is offsetHeight_ times its model value
    double sigma_ = 0.0;
    int tests_ = 1;  // the pass counter of the chi-square test, kept over removals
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

std::int32_t Elimination::Decompose(Decomposed& dec, double eps) {
    dec = {ak_, std::vector<double>(Elements(ndata_, ndata_)), std::vector<double>(Elements(nk_, nk_))};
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
    SolveOver(dec, rank, model_.data());
    return AfterSolution();
}

// A pass of the log: the fit of the model held, then the least-squares
// solution over the `rank` leading singular values, written to `out`.
void Elimination::SolveOver(const Decomposed& dec, int rank, double* out) {
    Residuals();
    log_.Fit(y_.data(), ycal_.data(), ndata_);
    SvdEstimateOver(y_.data(), dec.u.data(), dec.ad.data(), dec.v.data(), 0.0, out, ndata_, nk_, rank);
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
// pass may lower the misfit of the final one. The active-set method finishes
// from its model (ActiveSetMethod.h).
std::int32_t Elimination::ContinueToOptimum() {
    NonNegativeModel model{kept_, model_};
    const std::int32_t status = FinishNonNegative(c_.a, y_.data(), ndata_, c_.nunk, log_, model);
    RestoreModel(model.kept, model.values);
    return status;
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
