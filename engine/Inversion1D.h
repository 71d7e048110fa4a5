#pragma once
// The engine's own Occam inversion of E0 amplitudes for water content.
//
// Each iteration linearises the squared amplitudes about the current model:
// the forward model gives the sensitivity rows G (the derivative of w_i·|E0_i|²
// by the water content of each cell) and the right-hand side b, for which the
// model m with G·m = b is the Gauss–Newton step. That system is augmented with
// α times a roughness operator C (second difference, first difference or the
// identity) and solved in the least-squares sense,
//
//     | G  |       | b |
//     | αC | · m = | 0 |,
//
// by the pseudo-inverse from the engine's single-precision SVD. A sweep of 49
// factors α from 10^−9.68 to 10^5.68 is tried; the one with the least misfit
// is solved again, and a step that makes the fit worse than the iteration
// before is pulled back towards the previous model by halving. The iterations
// end at the target misfit or after the iteration limit.
//
// The forward model type F offers what the Occam forward model does: the model
// operations SetModel, GetModel, CalcSensitivity and CalcRightHandSide, the
// set-up operations SetObservedData, SetWaterLayers, SetSurvey and
// SetResistivityLayers, Misfit and GetE0Amplitude, and the sensitivity rows
// `sens` (one per pulse, one column per depth cell). It is default-constructed
// and owned by the driver; its tables hold kMaxPulses pulses and kMaxCells cells.
//
// Files (in the working directory, skipped when they cannot be opened):
// "alfa.txt", the trial factors and misfits of every iteration; "ATA.txt", the
// resolution matrix X·G of the last solve.
//
// The driver is large (fixed tables): create it on the heap.
#include "engine/Constants.h"
#include "engine/DiagnosticFile.h"
#include "engine/MathClass.h"
#include "engine/TZELTOccam.h"
#include "engine/TrialChoice.h"
#include "platform/core/Gbk.h"
#include "platform/core/HostHook.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zelt {

// Capacities of the driver's tables.
inline constexpr int kMaxOccamRows = 256;   // data plus constraint rows
inline constexpr int kMaxOccamModel = 128;  // model parameters (water contents)
// The factor sweep: 49 trials, then a 50th solve with the chosen factor.
inline constexpr int kOccamTrials = 49;
// Relative tolerance of the single-precision decomposition of each trial system.
inline constexpr float kOccamSvdTolerance = 1e-7f;
// The scale of the data rows of the augmented system, chosen anew in every
// iteration from the data of its linear system. The forward model's
// sensitivities are in V² per unit water content (about 1e-13 for a sounding
// of some 100 nV): against them even the smallest trial factor would let the
// constraint outweigh the data in every trial. Divided by the mean of the
// right-hand side b_i = w_i·(obs_i² + |E0_i|²), the rows are of order 1
// whatever the size of the signal and however far the model is from the data
// (row i sums, weighted by the water contents, to 2·w_i·|E0_i|², which is at
// most 2·b_i), so the factor that balances data and constraint falls inside
// the sweep. A common factor on the data rows leaves the unregularised
// problem as it is. The scale multiplies V²; a right-hand side of 0 leaves
// the rows in nV² (kSquaredNanovoltsPerSquaredVolt).
inline double OccamDataScale(int n, const float* rightHandSide) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += rightHandSide[i];
    const double mean = n > 0 ? sum / n : 0.0;
    return mean > 0.0 && std::isfinite(mean) ? 1.0 / mean : kSquaredNanovoltsPerSquaredVolt;
}

// Constraint types of Inversion1D::Occam.
inline constexpr int kSecondDifference = 1;  // also any value other than 2 and 3
inline constexpr int kFirstDifference = 2;
inline constexpr int kIdentity = 3;

// Factor of trial t = 1 … 49: 10^(−2 + 0.32·(t − 25)), a log-uniform sweep over
// 16 decades centred on 0.01.
inline double OccamTrialFactor(int t) { return std::pow(10.0, std::log10(0.01) + (t - 50 / 2) * 16.0 / 50.0); }

// Rows of the roughness operator of the type on m parameters (none when m is
// too short for it) and of the augmented system with n data.
inline int ConstraintRows(int type, int m) {
    const int rows = type == kIdentity ? m : type == kFirstDifference ? m - 1 : m - 2;
    return std::max(0, rows);
}
inline int AugmentedRows(int type, int n, int m) { return n + ConstraintRows(type, m); }

// Texts the driver leaves in its message (GBK).
namespace occam_texts {
// 奇异值分解错误.: the decomposition ran out of sweeps.
inline const platform::GbkText kSvdFailed{"\xc6\xe6\xd2\xec\xd6\xb5\xb7\xd6\xbd\xe2\xb4\xed\xce\xf3."};
// 灵敏度矩阵秩为零,可能是模型不正确.: no singular value of at least 1e-20.
inline const platform::GbkText kRankZero{
    "\xc1\xe9\xc3\xf4\xb6\xc8\xbe\xd8\xd5\xf3\xd6\xc8\xce\xaa\xc1\xe3,\xbf\xc9\xc4\xdc\xca\xc7\xc4\xa3"
    "\xd0\xcd\xb2\xbb\xd5\xfd\xc8\xb7."};
// 迭代次数超限.: the iteration limit came before the target misfit.
inline const platform::GbkText kIterationLimit{"\xb5\xfc\xb4\xfa\xb4\xce\xca\xfd\xb3\xac\xcf\xde."};
}  // namespace occam_texts

template <class F>
class Inversion1D {
public:
    // setCount data sets of counts[s] data each (the forward model holds the
    // first; rows of further sets stay empty), pulse moments in A·ms and
    // observed amplitudes in nV; layerCount cells with initialModel = their
    // water contents, then their thicknesses in m. Sizes the tables cannot hold
    // and data or layers the forward model refuses are refused: the reason is
    // left in the message and Occam then fails at once.
    Inversion1D(int setCount, const int* counts, const float* moments, const float* amplitudes, int layerCount,
                const float* initialModel)
        : iteration(0), maxIterations(20), targetMisfit(0.05f), succeeded(false), nData(0), nModel(0), model(), rhs(),
          matrix(), weight() {
        platform::Utf8Text refusal = DataSizeError(setCount, counts);
        if (refusal.empty()) {
            for (int s = 0; s < setCount; ++s) nData += counts[s];
            firstSetCount_ = counts[0];
        }
        std::fill(weight, weight + nData, 1.0f);
        forwardModel = std::make_unique<F>();
        if (refusal.empty()) {
            if (!forwardModel->SetObservedData(counts, moments, amplitudes) ||
                !forwardModel->SetWaterLayers(layerCount, initialModel)) {
                refusal = forwardModel->ErrorText();
            } else {
                forwardModel->GetModel(&nModel, model);
                refusal = ModelSizeError();
            }
        }
        Refuse(refusal);
        mathClass = std::make_unique<MathClass>();
    }

    // Deletes the forward model (whose destructor writes its E0 file), then the decomposition.
    ~Inversion1D() {
        forwardModel.reset();
        mathClass.reset();
    }
    Inversion1D(const Inversion1D&) = delete;
    Inversion1D& operator=(const Inversion1D&) = delete;

    void SetIterations(int maxIter, float target) {
        maxIterations = maxIter;
        targetMisfit = target;
    }
    // Loop radius, pulse length, field and inclination; computes the kernel.
    // False when refused (the reason in the message; Occam then fails).
    bool SetSurvey(SurveyRecord survey) {
        if (!refusal_.empty()) return false;
        return forwardModel->SetSurvey(survey) || Refuse(forwardModel->ErrorText());
    }
    // The resistivity layers (ohm·m, m); recomputes the kernel. False when
    // refused (the reason in the message; Occam then fails).
    bool SetResistivityLayers(int n, const float* rho, const float* h) {
        if (!refusal_.empty()) return false;
        return forwardModel->SetResistivityLayers(n, rho, h) || Refuse(forwardModel->ErrorText());
    }

    // Runs the inversion with the constraint type: 1 second difference, 2
    // first difference, 3 identity, any other value as 1. The outcome is in
    // Succeeded(); a failure, and a run that ends at the iteration limit
    // (which counts as succeeded), leave their text in the message.
    void Occam(int type);

    bool Succeeded() const { return succeeded; }
    // Number of cells; the water contents, then all thicknesses but the last
    // (2·count − 1 values).
    void GetModel(int* n, float* values) const { forwardModel->GetModel(n, values); }
    // Pulse count and the E0 amplitude of each pulse in V, for the model last set.
    void GetE0Amplitude(int* n, float* amplitudes) const { forwardModel->GetE0Amplitude(n, amplitudes); }
    // Everything the runs and refusals have left in the message: the
    // driver's texts and the forward model's refusals, in GBK.
    const platform::GbkText& MessageText() const { return message; }

    float Misfit() const { return forwardModel->Misfit(weight); }
    // The sensitivity rows of the first data set times dataScale into the
    // data rows of `matrix` (rows of further sets are 0: the forward model
    // gives them nothing).
    void CalcSensitivity();
    // The right-hand side of the first data set into `rhs`, 0 below it;
    // dataScale := OccamDataScale of it, and the right-hand side times that.
    void CalcRightHandSide();
    void SetModel(const float* m) { forwardModel->SetModel(m); }

    // Rows 0 … R − 1 of `matrix` := the augmented system for the factor alpha:
    // the data rows G (nData × nModel, row-major), then the constraint rows of
    // the type, each value rounded to float.
    void BuildSystem(int type, double alpha, const float* G);

    int iteration;
    std::unique_ptr<F> forwardModel;
    int maxIterations;
    float targetMisfit;
    bool succeeded;
    int nData;
    int nModel;
    float model[3 * kMaxOccamModel];  // water contents, then thicknesses but the last
    float rhs[kMaxOccamRows];
    float matrix[kMaxOccamRows][kMaxOccamModel];  // after a decomposition: the singular values on its diagonal
    float weight[kMaxOccamRows];
    // Factor from the forward model's V² to the data rows, set by
    // CalcRightHandSide (OccamDataScale); nV² until then.
    double dataScale = kSquaredNanovoltsPerSquaredVolt;
    std::unique_ptr<MathClass> mathClass;
    platform::GbkText message;

private:
    // The work areas of one run, freed when it returns: the augmented system
    // (R × M) and its factors U (R × R) and V (M × M), the data rows G (N × M),
    // the pseudo-inverse X (M × R), the trial model and the model of the step
    // control's last pass.
    struct Workspace {
        Workspace(int constraintType, int n, int m)
            : type(constraintType), N(n), M(m), R(AugmentedRows(constraintType, n, m)), A(R * M), U(R * R), V(M * M),
              G(N * M), X(M * R), m(M), lastPass(M) {}
        int type, N, M, R;
        std::vector<float> A, U, V, G, X, m, lastPass;
    };

    // The right-hand side and the sensitivity rows G at the model now held, in
    // the scale the right-hand side sets.
    void Linearise(Workspace& work);
    // The 49 trial factors, each solved; their factors and misfits into the
    // lists; the index of the chosen one, or −1 when a solve failed.
    int SweepFactors(Workspace& work, double* factor, double* misfit);
    // The choice and the trials of this iteration into "alfa.txt".
    void WriteChoice(DiagnosticFile& alfa, const double* factor, const double* misfit, int chosen) const;
    // One solve with the factor alpha: the trial model into work.m and the
    // forward model, its misfit into phi. False (the failure in the message)
    // when the system cannot be solved.
    bool SolveTrial(Workspace& work, double alpha, float& phi);
    // Decomposes the system in `matrix` (the singular values left on its
    // diagonal); the number of singular values of at least 1e-20, or −1 after
    // a failed decomposition (0 and −1 leave their text in the message).
    int Decompose(Workspace& work);
    // X = V·Σ⁻¹·Uᵀ over the first k singular values.
    void PseudoInverse(Workspace& work, int k);
    // "ATA.txt", the resolution matrix X·G of this solve.
    void WriteResolution(const Workspace& work) const;
    // The step control after the re-solve whose misfit is phi; the misfit of
    // the model it leaves set.
    float ControlStep(Workspace& work, float phi, float phiPrevious);

    static platform::Utf8Text DataSizeError(int setCount, const int* counts);
    platform::Utf8Text ModelSizeError() const;
    // Notes a refused size or set-up (an empty reason is no refusal); always false.
    bool Refuse(const platform::Utf8Text& reason) {
        if (!reason.empty() && refusal_.empty()) {
            refusal_ = reason;
            message += platform::ToGbk(reason);
        }
        return false;
    }
    void Fail(const platform::GbkText& text) {
        succeeded = false;
        message += text;
    }

    platform::Utf8Text refusal_;  // the first refusal (empty while there is none)
    int firstSetCount_ = 0;  // data of the first set: the rows the forward model fills
};

template <class F>
platform::Utf8Text Inversion1D<F>::DataSizeError(int setCount, const int* counts) {
    if (setCount < 1) return platform::Utf8Text("The Occam inversion needs at least one data set.");
    if (counts[0] < 1) return platform::Utf8Text("The Occam inversion needs at least one pulse in its first data set.");
    long total = 0;
    for (int s = 0; s < setCount; ++s) {
        if (counts[s] < 0)
            return platform::Utf8Text("A data set of the Occam inversion cannot hold a negative number of data.");
        total += counts[s];
    }
    if (total > kMaxOccamRows) {
        return platform::Utf8Text("The Occam inversion takes at most " + std::to_string(kMaxOccamRows) +
                                  " data (it was given " + std::to_string(total) + ").");
    }
    return {};
}

template <class F>
platform::Utf8Text Inversion1D<F>::ModelSizeError() const {
    if (nModel < 1 || nModel > kMaxOccamModel) {
        return platform::Utf8Text("The Occam inversion takes between 1 and " + std::to_string(kMaxOccamModel) +
                                  " model layers (it was given " + std::to_string(nModel) + ").");
    }
    if (nData + nModel > kMaxOccamRows) {
        return platform::Utf8Text("The Occam inversion takes at most " + std::to_string(kMaxOccamRows) +
                                  " data and model layers together (it was given " + std::to_string(nData + nModel) +
                                  ").");
    }
    return {};
}

template <class F>
void Inversion1D<F>::CalcSensitivity() {
    forwardModel->CalcSensitivity(weight);
    for (int i = 0; i < nData; ++i) {
        for (int j = 0; j < nModel; ++j) {
            matrix[i][j] = i < firstSetCount_ ? static_cast<float>(forwardModel->sens[i][j] * dataScale) : 0.0f;
        }
    }
}

template <class F>
void Inversion1D<F>::CalcRightHandSide() {
    forwardModel->CalcRightHandSide(rhs, weight);
    dataScale = OccamDataScale(firstSetCount_, rhs);
    const float scale = static_cast<float>(dataScale);
    for (int i = 0; i < firstSetCount_; ++i) rhs[i] = rhs[i] * scale;
    std::fill(rhs + firstSetCount_, rhs + kMaxOccamRows, 0.0f);
}

template <class F>
void Inversion1D<F>::BuildSystem(int type, double alpha, const float* G) {
    const int N = nData, M = nModel;
    const int R = AugmentedRows(type, N, M);
    for (int r = 0; r < R; ++r) std::fill(matrix[r], matrix[r] + M, 0.0f);
    for (int i = 0; i < N; ++i) std::copy(G + i * M, G + (i + 1) * M, matrix[i]);
    const float a = static_cast<float>(alpha);
    for (int r = N; r < R; ++r) {
        const int c = r - N;
        if (type == kIdentity) {
            matrix[r][c] = a;
        } else if (type == kFirstDifference) {
            matrix[r][c] = static_cast<float>(-alpha);
            matrix[r][c + 1] = a;
        } else {
            matrix[r][c] = a;
            matrix[r][c + 1] = static_cast<float>(-2.0 * alpha);
            matrix[r][c + 2] = a;
        }
    }
}

template <class F>
void Inversion1D<F>::Occam(int type) {
    iteration = 1;
    if (!refusal_.empty()) {
        succeeded = false;
        return;
    }
    float phi = Misfit();
    if (phi <= targetMisfit) {
        succeeded = true;
        return;
    }

    DiagnosticFile alfa("alfa.txt");
    alfa.Printf("     i       alfa        fi\n");
    Workspace work(type, nData, nModel);
    float phiPrevious = phi;
    while (iteration <= maxIterations) {
        Linearise(work);
        double factor[kOccamTrials + 1] = {}, misfit[kOccamTrials + 1] = {};
        const int chosen = SweepFactors(work, factor, misfit);
        if (chosen < 0) return;
        WriteChoice(alfa, factor, misfit, chosen);
        const double alpha = factor[chosen];
        factor[kOccamTrials] = alpha;
        if (!SolveTrial(work, alpha, phi)) return;
        misfit[kOccamTrials] = phi;

        phi = ControlStep(work, phi, phiPrevious);
        forwardModel->GetModel(&nModel, model);
        if (phi < targetMisfit) {
            succeeded = true;
            return;
        }
        phiPrevious = phi;
        ++iteration;
    }
    succeeded = true;
    message += occam_texts::kIterationLimit;
}

template <class F>
void Inversion1D<F>::Linearise(Workspace& work) {
    // The right-hand side first: it sets the scale of the rows.
    CalcRightHandSide();
    CalcSensitivity();
    for (int i = 0; i < work.N; ++i) std::copy(matrix[i], matrix[i] + work.M, work.G.begin() + i * work.M);
}

template <class F>
int Inversion1D<F>::SweepFactors(Workspace& work, double* factor, double* misfit) {
    for (int t = 1; t <= kOccamTrials; ++t) {
        factor[t - 1] = OccamTrialFactor(t);
        float phi = 0.0f;
        if (!SolveTrial(work, factor[t - 1], phi)) return -1;
        misfit[t - 1] = phi;
    }
    // The first trial of least misfit; a misfit that is not a number never wins.
    return std::max(0, LeastValueIndex(misfit, kOccamTrials, TieRule::Earliest));
}

template <class F>
void Inversion1D<F>::WriteChoice(DiagnosticFile& alfa, const double* factor, const double* misfit, int chosen) const {
    alfa.Printf("%5d    %12.3e     %12.3e\n", iteration, factor[chosen], misfit[chosen]);
    for (int t = 0; t < kOccamTrials; ++t) alfa.Printf("%15d    %12.3e     %12.3e\n", t, factor[t], misfit[t]);
}

template <class F>
bool Inversion1D<F>::SolveTrial(Workspace& work, double alpha, float& phi) {
    platform::Host().ProcessMessages();
    BuildSystem(work.type, alpha, work.G.data());
    const int k = Decompose(work);
    if (k <= 0) return false;
    PseudoInverse(work, k);
    WriteResolution(work);
    const int R = work.R, M = work.M;
    for (int i = 0; i < M; ++i) {
        float x = 0.0f;
        for (int l = 0; l < R; ++l) x = x + work.X[i * R + l] * rhs[l];
        work.m[i] = x;
    }
    SetModel(work.m.data());
    phi = Misfit();
    return true;
}

template <class F>
int Inversion1D<F>::Decompose(Workspace& work) {
    const int R = work.R, M = work.M;
    for (int r = 0; r < R; ++r) std::copy(matrix[r], matrix[r] + M, work.A.begin() + r * M);
    if (MathClass::Svd(work.A.data(), R, M, work.U.data(), work.V.data(), kOccamSvdTolerance, std::max(R, M) + 1) < 0) {
        Fail(occam_texts::kSvdFailed);
        return -1;
    }
    for (int r = 0; r < R; ++r) std::copy(work.A.begin() + r * M, work.A.begin() + (r + 1) * M, matrix[r]);
    int k = 0;
    for (int i = 0; i < std::min(R, M); ++i) {
        if (matrix[i][i] >= 1e-20f) ++k;
    }
    if (k == 0) Fail(occam_texts::kRankZero);
    return k;
}

template <class F>
void Inversion1D<F>::PseudoInverse(Workspace& work, int k) {
    // X = V·Σ⁻¹·Uᵀ over the k singular values kept (V holds Vᵀ, row l the
    // l-th right singular vector).
    const int R = work.R, M = work.M;
    for (int i = 0; i < M; ++i) {
        for (int j = 0; j < R; ++j) {
            float x = 0.0f;
            for (int l = 0; l < k; ++l) {
                const float scaled = work.V[l * M + i] / matrix[l][l];
                x = x + scaled * work.U[j * R + l];
            }
            work.X[i * R + j] = x;
        }
    }
}

template <class F>
void Inversion1D<F>::WriteResolution(const Workspace& work) const {
    // The resolution matrix X·G: how the estimate of each water content
    // mixes the true ones. Only the data rows carry G.
    DiagnosticFile ata("ATA.txt");
    if (!ata.IsOpen()) return;
    const int N = work.N, M = work.M, R = work.R;
    for (int i = 0; i < M; ++i) {
        for (int j = 0; j < M; ++j) {
            float value = 0.0f;
            for (int l = 0; l < N; ++l) value = value + work.X[i * R + l] * work.G[l * M + j];
            ata.Printf("%9.1e", value);
        }
        ata.Printf("\n");
    }
}

template <class F>
float Inversion1D<F>::ControlStep(Workspace& work, float phi, float phiPrevious) {
    // While the fit is worse than after the iteration before, pull the model
    // back towards that one; pass p lies at 0.5^(p(p+1)/2) of the solved step.
    // The passes end when the misfit barely changes, or when the step has
    // become too small to move the model at all.
    std::vector<float>& m = work.m;
    float s = 0.5f;
    while (phi > phiPrevious) {
        work.lastPass = m;
        for (int i = 0; i < work.M; ++i) m[i] = (m[i] - model[i]) * s + model[i];
        if (m == work.lastPass) break;
        SetModel(m.data());
        phi = Misfit();
        if (std::fabs(phi - phiPrevious) / (phi + phiPrevious) < 1e-4) break;
        s = s * 0.5f;
    }
    return phi;
}

}  // namespace zelt
