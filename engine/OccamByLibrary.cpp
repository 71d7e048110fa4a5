// The library-driven Occam loop of TZELTOccam: damped Gauss–Newton steps on
// the squared amplitudes, each regularised by the library routine of the
// method with the parameter chosen among 20 trials.
#include "engine/TZELTOccam.h"

#include "engine/DiagnosticFile.h"
#include "engine/LibraryBinding.h"
#include "engine/TrialChoice.h"
#include "platform/core/HostHook.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zelt {
namespace {

constexpr int kMaxIterations = 9;
constexpr int kTrials = 20;           // λ = 10^(0.5·t − 32), t = 0..19
constexpr int kChoosableTrials = 18;  // the choice looks at trials 0..17
constexpr int kTrialSlots = 100;

// The linear system of one iteration as the library takes it, and the model
// that its solves give.
struct LibrarySystem {
    LibrarySystem(int nQ, int nZ)
        : A(static_cast<std::size_t>(nQ) * nZ), X(nZ, 0.0), labels(nZ), Y(nQ), before(nZ), m(nZ) {
        for (int j = 0; j < nZ; ++j) labels[j] = j;
    }
    std::vector<double> A;       // sensitivity rows, column-major (nQ × nZ)
    std::vector<double> X;       // the library's solution
    std::vector<double> labels;  // 0, 1, …, nZ − 1
    std::vector<double> Y;       // right-hand side
    std::vector<double> before;  // the solution before the last solve
    std::vector<float> m;        // the trial model
};

// The sensitivity rows and the right-hand side of the model now held.
void FillSystem(TZELTOccam& model, const float* w, LibrarySystem& system) {
    float r[kMaxPulses];
    model.CalcSensitivity(w);
    model.CalcRightHandSide(r, w);
    const int nQ = model.nQ, nZ = model.nZ;
    for (int i = 0; i < nQ; ++i) {
        system.Y[i] = r[i];
        for (int j = 0; j < nZ; ++j) system.A[i + static_cast<std::size_t>(nQ) * j] = model.sens[i][j];
    }
}

// One library solve with λ; the trial model it gives is set and its misfit
// returned. A failed solve keeps the solution before it.
float SolveTrial(TZELTOccam& model, SolverBinding& binding, LibrarySystem& system, double lambda, const float* w) {
    system.before = system.X;
    double gama = lambda;
    if (binding.Solve(system.A.data(), system.X.data(), system.Y.data(), model.nQ, model.nZ, system.labels.data(),
                      gama) != 0) {
        system.X = system.before;
    }
    for (int j = 0; j < model.nZ; ++j) system.m[j] = static_cast<float>(system.X[j]);
    model.SetModel(system.m.data());
    return model.Misfit(w);
}

// The 20 trials of λ and the choice among the first 18, logged; the model
// of the re-solve with the chosen λ is left set and its misfit returned.
float SweepLambdas(TZELTOccam& model, SolverBinding& binding, LibrarySystem& system, const float* w, int iteration,
                   DiagnosticFile& log) {
    double lambdas[kTrialSlots] = {}, misfits[kTrialSlots] = {};
    for (int t = 0; t < kTrials; ++t) {
        lambdas[t] = std::pow(10.0, 0.5 * t - 32);
        misfits[t] = SolveTrial(model, binding, system, lambdas[t], w);
        if (t + 1 < kTrials) platform::Host().ProcessMessages();
    }
    // The least misfit of trials 0..17 (the later of equals); a trial whose
    // misfit is not a number never wins.
    const int chosen = std::max(0, LeastValueIndex(misfits, kChoosableTrials, TieRule::Latest));
    log.Printf("Optimize for Lamda\n");
    log.Printf("%5d    %12.3e     %12.3e\n", iteration, lambdas[chosen], misfits[chosen]);
    for (int k = 0; k < kChoosableTrials; ++k)
        log.Printf("%5d   %5d    %12.3e     %12.3e\n", iteration, k, lambdas[k], misfits[k]);
    const float phi = SolveTrial(model, binding, system, lambdas[chosen], w);
    misfits[kTrials] = phi;
    platform::Host().ProcessMessages();
    return phi;
}

// A success or an accepted iteration in the log, with the model p.
void LogProfile(DiagnosticFile& log, const char* heading, int iteration, double phi, const TZELTOccam& model,
                const std::vector<double>& p) {
    log.Printf("%s", heading);
    log.Printf("%5d    %12.3e\n", iteration, phi);
    log.Printf("water content\n");
    WriteDepthStaircase(log, model.dz, model.nZ, p.data());
}

// "WC.txt", the profile of p, and "CompEo.txt", the observed and computed
// amplitudes of every pulse.
void WriteResults(const TZELTOccam& model, const std::vector<double>& p) {
    DiagnosticFile profile("WC.txt", "w+");
    profile.Printf("d    Wc\n");
    WriteDepthStaircase(profile, model.dz, model.nZ, p.data());

    DiagnosticFile fit("CompEo.txt", "w+");
    fit.Printf("%s\n", "Q    Eo_Obs    Eo_C   delEo/Eo%");
    for (int i = 0; i < model.nQ; ++i) {
        const float q = static_cast<float>(model.pulseCurrent[i] * model.tau[i] * 1000);
        const double o = model.obs[i] * 1e9;
        const float a = static_cast<float>(std::sqrt(std::norm(model.E0[i]))) * 1e9f;
        const double total = o + a;
        const double percent = total == 0.0 ? 0.0 : 200.0 * std::abs(a - o) / total;
        fit.Printf("%9.1f  %9.1f  %9.1f  %9.1f\n", static_cast<double>(q), o, static_cast<double>(a), percent);
    }
}

}  // namespace

platform::Utf8Text TZELTOccam::LibraryOccamInputError(int n, const double* moments, const double* observed) const {
    if (n < 1 || n > kMaxPulses)
        return platform::Utf8Text("The Occam inversion takes between 1 and " + std::to_string(kMaxPulses) +
                                  " pulses (it was given " + std::to_string(n) + ").");
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(moments[i]) || !std::isfinite(observed[i]))
            return platform::Utf8Text("The pulse moments and observed amplitudes must be finite numbers.");
        if (!(tau[i] > 0.0) || !std::isfinite(tau[i]))
            return platform::Utf8Text("Pulse " + std::to_string(i + 1) + " has no positive pulse length.");
    }
    if (nZ < 1 || nZ > kMaxCells || nWater != nZ)
        return platform::Utf8Text("The Occam model needs its water layers as the depth cells (between 1 and " +
                                  std::to_string(kMaxCells) + ").");
    return ModelError();
}

bool TZELTOccam::PrepareLibraryRun(int n, const double* moments, const double* observed) {
    // Taken back when the kernel of the new pulses cannot be computed.
    const int oldCount = nQ;
    const bool oldDirty = dirty;
    std::vector<double> oldCurrents(pulseCurrent, pulseCurrent + kMaxPulses), oldObs(obs, obs + kMaxPulses);
    bool samePulses = n == nQ;
    nQ = n;
    for (int i = 0; i < nQ; ++i) {
        samePulses = samePulses && HasMoment(i, moments[i] * 0.001);
        pulseCurrent[i] = moments[i] / tau[i] * 0.001;
        obs[i] = observed[i] * 1e-9;
    }
    // A kernel computed for other pulse moments no longer matches them.
    if (!samePulses) dirty = true;
    if (!CalcKernel()) {
        nQ = oldCount;
        dirty = oldDirty;
        std::copy(oldCurrents.begin(), oldCurrents.end(), pulseCurrent);
        std::copy(oldObs.begin(), oldObs.end(), obs);
        return false;
    }
    WriteKernel();
    UpdateE0();
    return true;
}

void TZELTOccam::OccamByLibrary(int n, const double* moments, const double* observed, int method) {
    errorText = LibraryOccamInputError(n, moments, observed);
    if (!errorText.empty()) return;

    std::vector<double> p(nZ);  // the model of the last accepted step
    {
        SolverBinding binding(OccamRoutine(method));
        if (!binding.Bound()) return;

        if (!PrepareLibraryRun(n, moments, observed)) return;
        DiagnosticFile log("Occam.txt", "w+");
        float w[kMaxPulses];
        std::fill(w, w + n, 1.0f);
        double phiPrevious = Misfit(w);
        for (int j = 0; j < nZ; ++j) p[j] = water[j];

        LibrarySystem system(nQ, nZ);
        std::vector<float>& m = system.m;
        for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
            FillSystem(*this, w, system);
            float phi = SweepLambdas(*this, binding, system, w, iteration, log);
            if (phi < kLibraryTargetMisfit) {
                // The solved values, before SetModel clamped them.
                std::copy(m.begin(), m.end(), p.begin());
                LogProfile(log, "error less than eps\n", iteration, phi, *this, p);
                break;
            }
            phi = LibraryStepControl(m, p, phi, phiPrevious, [&](const std::vector<float>& trial) {
                SetModel(trial.data());
                return Misfit(w);
            });
            for (int j = 0; j < nZ; ++j) p[j] = water[j];
            phiPrevious = phi;
            LogProfile(log, "iteration loop \n", iteration, phiPrevious, *this, p);
        }
    }
    WriteResults(*this, p);
}

}  // namespace zelt
