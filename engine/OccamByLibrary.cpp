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
constexpr int kTrials = 20;         // λ = 10^(0.5·t − 32), t = 0..19
constexpr int kChoosableTrials = 18;  // the choice looks at trials 0..17
constexpr int kTrialSlots = 100;

// A staircase of water content against depth: two rows per cell, at its top
// and at its bottom, the depths summed in single precision.
void WriteProfile(DiagnosticFile& out, const std::vector<double>& dz, int nZ, const double* content) {
    float top = 0.0f;
    for (int j = 0; j < nZ; ++j) {
        const float bottom = static_cast<float>(top + dz[j]);
        out.Printf("%9.1f  %9.3f\n", static_cast<double>(top), content[j]);
        out.Printf("%9.1f  %9.3f\n", static_cast<double>(bottom), content[j]);
        top = bottom;
    }
}

}  // namespace

std::string TZELTOccam::LibraryOccamInputError(int n, const double* moments, const double* observed) const {
    if (n < 1 || n > kMaxPulses)
        return "The Occam inversion takes between 1 and " + std::to_string(kMaxPulses) + " pulses (it was given " +
               std::to_string(n) + ").";
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(moments[i]) || !std::isfinite(observed[i]))
            return "The pulse moments and observed amplitudes must be finite numbers.";
        if (!(tau[i] > 0.0) || !std::isfinite(tau[i]))
            return "Pulse " + std::to_string(i + 1) + " has no positive pulse length.";
    }
    if (nZ < 1 || nZ > kMaxCells || nWater != nZ)
        return "The Occam model needs its water layers as the depth cells (between 1 and " +
               std::to_string(kMaxCells) + ").";
    return ModelError();
}

void TZELTOccam::OccamByLibrary(int n, const double* moments, const double* observed, int method) {
    errorText = LibraryOccamInputError(n, moments, observed);
    if (!errorText.empty()) return;

    std::vector<double> p(nZ);            // the model of the last accepted step
    std::vector<float> m(nZ);             // the trial model
    {
        SolverBinding binding(OccamRoutine(method));
        if (!binding.Bound()) return;

        DiagnosticFile log("Occam.txt", "w+");
        float w[kMaxPulses], r[kMaxPulses];
        bool samePulses = n == nQ;
        nQ = n;
        for (int i = 0; i < nQ; ++i) {
            w[i] = 1.0f;
            samePulses = samePulses && HasMoment(i, moments[i] * 0.001);
            pulseCurrent[i] = moments[i] / tau[i] * 0.001;
            obs[i] = observed[i] * 1e-9;
        }
        // A kernel computed for other pulse moments no longer matches them.
        if (!samePulses) dirty = true;
        CalcKernel();  // the input check has made sure it can be computed
        WriteKernel();
        UpdateE0();
        double phiPrevious = Misfit(w);
        for (int j = 0; j < nZ; ++j) p[j] = water[j];

        const std::size_t size = static_cast<std::size_t>(nQ) * nZ;
        std::vector<double> A(size), X(nZ, 0.0), labels(nZ), Y(nQ), before(nZ);
        for (int j = 0; j < nZ; ++j) labels[j] = j;

        // One library solve with λ; the trial model it gives is set and its
        // misfit returned. A failed solve keeps the solution before it.
        const auto solve = [&](double lambda) {
            before = X;
            double gama = lambda;
            if (binding.Solve(A.data(), X.data(), Y.data(), nQ, nZ, labels.data(), gama) != 0) X = before;
            for (int j = 0; j < nZ; ++j) m[j] = static_cast<float>(X[j]);
            SetModel(m.data());
            return Misfit(w);
        };

        for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
            CalcSensitivity(w);
            CalcRightHandSide(r, w);
            for (int i = 0; i < nQ; ++i) {
                Y[i] = r[i];
                for (int j = 0; j < nZ; ++j) A[i + static_cast<std::size_t>(nQ) * j] = sens[i][j];
            }

            double lambdas[kTrialSlots] = {}, misfits[kTrialSlots] = {};
            float phi = 0.0f;
            for (int t = 0; t < kTrials; ++t) {
                lambdas[t] = std::pow(10.0, 0.5 * t - 32);
                phi = solve(lambdas[t]);
                misfits[t] = phi;
                if (t + 1 < kTrials) platform::Host().ProcessMessages();
            }
            // The least misfit of trials 0..17 (the later of equals); a trial
            // whose misfit is not a number never wins.
            const int chosen = std::max(0, LeastValueIndex(misfits, kChoosableTrials, TieRule::Latest));
            log.Printf("Optimize for Lamda\n");
            log.Printf("%5d    %12.3e     %12.3e\n", iteration, lambdas[chosen], misfits[chosen]);
            for (int k = 0; k < kChoosableTrials; ++k)
                log.Printf("%5d   %5d    %12.3e     %12.3e\n", iteration, k, lambdas[k], misfits[k]);
            phi = solve(lambdas[chosen]);
            misfits[kTrials] = phi;
            platform::Host().ProcessMessages();

            if (phi < kLibraryTargetMisfit) {
                std::copy(m.begin(), m.end(), p.begin());
                log.Printf("error less than eps\n");
                log.Printf("%5d    %12.3e\n", iteration, static_cast<double>(phi));
                log.Printf("water content\n");
                WriteProfile(log, dz, nZ, p.data());
                break;
            }

            // Step control: shrink the step towards the accepted model while it
            // makes the fit worse (a misfit that is not a number counts as worse).
            if (!(phi <= phiPrevious)) {
                for (float s = 0.5f;; s *= 0.5f) {
                    for (int j = 0; j < nZ; ++j) m[j] = static_cast<float>((m[j] - p[j]) * s + p[j]);
                    SetModel(m.data());
                    phi = Misfit(w);
                    if (s < 0.01f || std::abs(phi - phiPrevious) / (phi + phiPrevious) < 1e-4) break;
                    if (phi <= phiPrevious) break;
                }
            }

            for (int j = 0; j < nZ; ++j) p[j] = water[j];
            phiPrevious = phi;
            log.Printf("iteration loop \n");
            log.Printf("%5d    %12.3e\n", iteration, phiPrevious);
            log.Printf("water content\n");
            WriteProfile(log, dz, nZ, p.data());
        }
    }

    DiagnosticFile profile("WC.txt", "w+");
    profile.Printf("d    Wc\n");
    WriteProfile(profile, dz, nZ, p.data());

    DiagnosticFile fit("CompEo.txt", "w+");
    fit.Printf("%s\n", "Q    Eo_Obs    Eo_C   delEo/Eo%");
    for (int i = 0; i < nQ; ++i) {
        const float q = static_cast<float>(pulseCurrent[i] * tau[i] * 1000);
        const double o = obs[i] * 1e9;
        const float a = static_cast<float>(std::sqrt(std::norm(E0[i]))) * 1e9f;
        const double total = o + a;
        const double percent = total == 0.0 ? 0.0 : 200.0 * std::abs(a - o) / total;
        fit.Printf("%9.1f  %9.1f  %9.1f  %9.1f\n", static_cast<double>(q), o, static_cast<double>(a), percent);
    }
}

}  // namespace zelt
