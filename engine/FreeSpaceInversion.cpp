// The free-space inversion of TZELT by the numerical library: one solve of
// the real free-space kernel for the water content of every depth cell, the
// search of the regularisation parameter built on it, and the synthetic test.
#include "engine/TZELT.h"

#include "engine/DiagnosticFile.h"
#include "engine/FreeSpaceSearch.h"
#include "engine/LibraryBinding.h"
#include "engine/RandomNormal.h"
#include "engine/TrialChoice.h"
#include "platform/core/Conversions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelt {
namespace {

constexpr double kFreeSpaceResistivity = 1e8;  // ohm·m: no induction at the Larmor frequency
constexpr int kSearchTrials = 50;
constexpr char kFreeSpaceWaterFile[] = "WC_Free.txt";
constexpr char kSearchTableFile[] = "Gama.TXT";

// Writes a matrix of nQ rows and nZ columns, stored row by row, one row a line.
template <class T>
void WriteMatrix(const char* name, const std::vector<T>& rows, int nQ, int nZ) {
    DiagnosticFile out(name);
    WriteMatrixRows(out, rows, nQ, nZ);
}

// The result file is named after the returned parameter × 1e10, rounded to a
// whole number; empty when that is no number.
std::string ResultFileName(double gama) {
    const double value = gama * 1e10;
    if (!std::isfinite(value)) return {};
    return platform::FormatFloat("0", value) + ".txt";
}

// The refusal of a file that could not be created or written.
std::string CannotWrite(const std::string& name, const std::string& reason) {
    return "\"" + name + "\" cannot be written: " + reason + ".";
}

// The free-space system of one solve: A column-major for the library, F its
// single-precision copy row by row (for the fitted amplitudes and "A.TXT"),
// the data Y, the labels and the solution X.
struct FreeSpaceSystem {
    FreeSpaceSystem(int count, int nZ, const double* data)
        : A(static_cast<std::size_t>(count) * nZ), X(nZ, 0.0), labels(nZ), Y(data, data + count),
          rows(static_cast<std::size_t>(count) * nZ), F(static_cast<std::size_t>(count) * nZ) {
        for (int z = 0; z < nZ; ++z) labels[z] = z;
    }
    std::vector<double> A, X, labels, Y;
    std::vector<double> rows;  // A row by row, for "AT.TXT"
    std::vector<float> F;
};

// The real free-space kernel of the first `count` pulses, ωL·0.1299·B0·K·Δz,
// into the system; "A.TXT" (single precision) and "AT.TXT" (double) hold it.
void FillFreeSpaceSystem(const TZELT& model, int count, FreeSpaceSystem& system) {
    const int nZ = model.nZ;
    const double scale = model.omegaL * kFreeSpaceScale * model.B0;
    for (int q = 0; q < count; ++q) {
        for (int z = 0; z < nZ; ++z) {
            const double v = (scale * model.K[q][z] * model.dz[z]).real();
            system.A[q + static_cast<std::size_t>(count) * z] = v;
            system.rows[static_cast<std::size_t>(q) * nZ + z] = v;
            system.F[static_cast<std::size_t>(q) * nZ + z] = static_cast<float>(v);
        }
    }
    WriteMatrix("A.TXT", system.F, count, nZ);
    WriteMatrix("AT.TXT", system.rows, count, nZ);
}

// The result file named after the returned parameter (the data given, the
// fit, the model's water in each cell) and "WC_Free.txt" (the water against
// depth). Empty when both were written, else which could not be and why, one
// line each; a file that fails does not keep the other from being written.
platform::Utf8Text WriteFreeSpaceResults(const TZELT& model, int count, const FreeSpaceSystem& system,
                                         const double* fitted, double gama) {
    const int nZ = model.nZ;
    std::string failures;
    const auto report = [&failures](const std::string& failure) {
        failures += (failures.empty() ? "" : "\n") + failure;
    };
    const std::string name = ResultFileName(gama);
    if (name.empty()) {
        report("The returned regularization parameter " + platform::FloatToStr(gama) + " names no result file.");
    } else {
        DiagnosticFile result(name, "w+");
        result.Printf("     iQ          OBS        y-from-X\n");
        for (int q = 0; q < count; ++q) result.Printf("%d   %15.8e    %15.8e\n", q, system.Y[q], fitted[q]);
        result.Printf("      FROM       TO       WATER\n");
        const std::vector<float> depth = CellBoundaries(model.dz, nZ);
        for (int z = 0; z < nZ; ++z) {
            result.Printf("%9.1f  %9.1f  %9.3f\n", static_cast<double>(depth[z]), static_cast<double>(depth[z + 1]),
                          model.water[z]);
        }
        const std::string reason = result.Close();
        if (!reason.empty()) report(CannotWrite(name, reason));
    }
    DiagnosticFile profile(kFreeSpaceWaterFile, "w+");
    profile.Printf("     depth        water\n");
    WriteDepthStaircase(profile, model.dz, nZ, model.water);
    const std::string reason = profile.Close();
    if (!reason.empty()) report(CannotWrite(kFreeSpaceWaterFile, reason));
    return platform::Utf8Text(failures);
}

// The search's account of a trial that ended it: its number (from 1) and its
// parameter as "Gama.TXT" writes it.
std::string StoppedAt(int trial, float alpha) {
    return "The search stopped at trial " + std::to_string(trial + 1) + " (factor " + platform::StreamNumber(alpha) +
           ").";
}

}  // namespace

int TZELT::InvertByLibrary(int count, const double* currents, double* data, int method, double alpha) {
    (void)currents;
    return SolveFreeSpace(count, data, method, alpha) == LibraryOutcome::Solved ? 1 : 0;
}

platform::Utf8Text TZELT::FreeSpaceInputError(int count, const double* data) const {
    if (count < 1 || count > nQ) {
        return platform::Utf8Text("The free-space inversion takes between 1 and " + std::to_string(nQ) +
                                  " pulses (it was given " + std::to_string(count) + ").");
    }
    if (!std::all_of(data, data + count, [](double v) { return std::isfinite(v); }))
        return platform::Utf8Text("The data of the free-space inversion must be finite numbers.");
    if (nRes < 1 || nRes > kMaxResistivityLayers) return ModelError();
    return {};
}

bool TZELT::UseFreeSpaceKernel() {
    // Free space. A kernel computed for other resistivities is stale.
    const CellState before = SaveCells();
    for (int i = 0; i < nRes; ++i) {
        if (rho[i] != kFreeSpaceResistivity) dirty = true;
        rho[i] = kFreeSpaceResistivity;
    }
    if (!dirty) return true;
    errorText = ModelError();
    if (errorText.empty()) {
        InitDepthCells();
        CellsToWaterLayers();
        if (UpdateKernel()) return true;
    }
    RestoreCells(before);
    return false;
}

TZELT::LibraryOutcome TZELT::SolveFreeSpace(int count, double* data, int method, double alpha) {
    resultsInPlace_ = false;
    errorText = FreeSpaceInputError(count, data);
    if (!errorText.empty()) return LibraryOutcome::Refused;
    if (!UseFreeSpaceKernel()) return LibraryOutcome::Refused;

    FreeSpaceSystem system(count, nZ, data);
    FillFreeSpaceSystem(*this, count, system);
    double gama = alpha;
    int status = 0;
    {
        SolverBinding binding(FreeSpaceRoutine(method));
        if (!binding.Bound()) return LibraryOutcome::BindingFailed;
        status =
            binding.Solve(system.A.data(), system.X.data(), system.Y.data(), count, nZ, system.labels.data(), gama);
    }
    if (status != 0) {
        errorText =
            platform::Utf8Text("The library's solver reported failure (status " + std::to_string(status) + ").");
        return LibraryOutcome::SolveFailed;
    }

    // The fitted amplitudes from the single-precision matrix; the water of each
    // cell in true units. Both are put in place only when every one is a
    // number the result files can write.
    std::vector<double> fits(count), cellWater(nZ);
    for (int q = 0; q < count; ++q) {
        double fit = 0.0;
        for (int z = 0; z < nZ; ++z) fit += system.F[static_cast<std::size_t>(q) * nZ + z] * system.X[z];
        fits[q] = fit;
    }
    for (int z = 0; z < nZ; ++z) cellWater[z] = system.X[z] * kWaterPerFreeSpaceSolution;
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(fits.begin(), fits.end(), finite) || !std::all_of(cellWater.begin(), cellWater.end(), finite)) {
        errorText = platform::Utf8Text(
            "The library's solution gives amplitudes or water contents beyond double "
            "precision.");
        return LibraryOutcome::SolveFailed;
    }
    std::copy(fits.begin(), fits.end(), data);
    std::copy(cellWater.begin(), cellWater.end(), water);
    resultsInPlace_ = true;
    errorText = WriteFreeSpaceResults(*this, count, system, data, gama);
    return errorText.empty() ? LibraryOutcome::Solved : LibraryOutcome::FileFailed;
}

bool TZELT::EnsureE0ForInversion() {
    const double re = E0[2].real();
    if (re * re < 1e-20) {
        if (!ForwardE0()) return false;
        dirty = true;
    }
    return true;
}

int TZELT::InverseFreeSpace(int method, double alpha, double* data, double snr) {
    if (!EnsureE0ForInversion()) return 0;
    for (int q = 0; q < nQ; ++q) data[q] = std::abs(E0[q]);
    AddGaussianNoise(data, nQ, snr);
    return InvertByLibrary(nQ, pulseCurrent, data, method, alpha);
}

platform::Utf8Text SearchRefusal(int method, double alpha) {
    // Every trial is judged by the misfit of the model it gives.
    if (IsParameterScan(method)) {
        return platform::Utf8Text(
            "The search compares the misfits of the models its trials give, but an L-curve scan gives no model: "
            "choose one of the four solvers.");
    }
    if (!(alpha >= 0.0) || !std::isfinite(static_cast<float>(0.2 * alpha))) {
        return platform::Utf8Text("The search's factors must be 0 or more and within single precision (it was given " +
                                  platform::FloatToStr(alpha) + ").");
    }
    return {};
}

int TZELT::InverseOptimalAlfa(int method, double alpha, float* err, float* alphas, float* best) {
    errorText = SearchRefusal(method, alpha);
    if (!errorText.empty()) return 0;
    if (!EnsureE0ForInversion()) return 0;
    std::vector<double> data(nQ);
    const auto realE0 = [&] {
        for (int q = 0; q < nQ; ++q) data[q] = E0[q].real();
    };
    float trialError[kSearchTrials], trialAlpha[kSearchTrials];
    double a = alpha;
    for (int k = 0; k < kSearchTrials; ++k) {
        a = static_cast<float>(0.2 * a);
        realE0();
        const LibraryOutcome outcome = SolveFreeSpace(nQ, data.data(), method, a);
        // A missing library or routine has shown its message; a refused model
        // has its reason.
        if (outcome == LibraryOutcome::BindingFailed || outcome == LibraryOutcome::Refused) return 0;
        if (outcome != LibraryOutcome::Solved) {
            errorText = platform::Utf8Text(StoppedAt(k, static_cast<float>(a)) + " " + errorText.Bytes());
            return 0;
        }
        float e = 0.0f;
        for (int q = 0; q < nQ; ++q) {
            const double miss = std::abs(data[q] - E0[q].real());
            const double relative = miss == 0.0 ? 0.0 : miss / std::abs(data[q]);
            e = static_cast<float>(e + relative);
        }
        e = e / static_cast<float>(nQ);
        // Relative to the size of the fitted value: a fit of 0, or so near 0
        // that the sum leaves single precision, beside data that are not 0
        // has no misfit to compare.
        if (!std::isfinite(e)) {
            errorText = platform::Utf8Text(StoppedAt(k, static_cast<float>(a)) +
                                           " Its fit is 0 or nearly 0 where the data are not: its misfit is beyond "
                                           "single precision.");
            return 0;
        }
        trialError[k] = e;
        trialAlpha[k] = static_cast<float>(a);
    }
    const int chosen = std::max(0, LeastValueIndex(trialError, kSearchTrials, TieRule::Earliest));
    std::copy(trialError, trialError + kSearchTrials, err);
    std::copy(trialAlpha, trialAlpha + kSearchTrials, alphas);
    *best = trialAlpha[chosen];

    realE0();
    const LibraryOutcome last = SolveFreeSpace(nQ, data.data(), method, *best);
    std::string failures;
    if (last != LibraryOutcome::Solved && !errorText.empty())
        failures = "The search's final run (factor " + platform::StreamNumber(*best) + ") failed. " + errorText.Bytes();

    DiagnosticFile table(kSearchTableFile);
    for (int k = 0; k < kSearchTrials; ++k)
        table.Printf("%g %g\n", static_cast<double>(trialError[k]), static_cast<double>(trialAlpha[k]));
    const std::string reason = table.Close();
    if (!reason.empty()) failures += (failures.empty() ? "" : "\n") + CannotWrite(kSearchTableFile, reason);
    errorText = platform::Utf8Text(failures);
    return last == LibraryOutcome::Solved && failures.empty() ? 1 : 0;
}

}  // namespace zelt
