/*
 * Computes the complex initial amplitude E0 of each pulse for a loop over a layered earth. Water
 * layers become depth cells, the loop field is evaluated at radial and depth cell midpoints, and
 * that field is integrated over radius and azimuth into a kernel per pulse and depth. The kernel
 * is then summed with each cell's water content and thickness. ForwardE0 drives the order
 * ModelError, WaterLayersToCells, CalcKernel, CalcE0 and the error checks, and each refusal
 * restores the cells, tables or E0 it replaced. The dirty flag is set by every cell initialiser
 * and by the layer conversion, and only a successful CalcKernel clears it. The diagnostic files
 * are written in single precision, and only when their values are finite.
 */
#include "engine/TZELT.h"

#include "engine/DiagnosticFile.h"
#include "engine/KernelGeometry.h"
#include "engine/PhaseRule.h"
#include "platform/core/Conversions.h"
#include "platform/core/HostHook.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace zelt {
namespace {

constexpr int kCellsPerWaterLayer = 11;  // a gap cell and ten cells in the layer
// One cell is reserved for the cell below the last layer, so that eleven cells per layer plus one
// never exceeds kMaxCells.
constexpr int kMaxWaterLayers = (kMaxCells - 1) / kCellsPerWaterLayer;

// Whether the depth files can write the cells' boundaries: they sum the cells
// from the surface in single precision, and the sum must stay finite.
bool DepthsWritable(const std::vector<double>& cells) {
    return std::isfinite(CellBoundaries(cells, static_cast<int>(cells.size())).back());
}

// The refusal of cells (or the layers they come from) whose depths overflow.
platform::Utf8Text TooDeep(const std::string& what) {
    return platform::Utf8Text(what + " reach deeper than single precision can hold.");
}

}  // namespace

// Each midpoint is the previous midpoint plus half of each neighbouring width. Widths {4, 2, 0.5}
// give midpoints 2, 5 and 6.25; n = 0 writes nothing.
void CellMidPoints(const double* widths, int n, double* mid) {
    for (int i = 0; i < n; ++i) mid[i] = i == 0 ? widths[0] / 2 : mid[i - 1] + widths[i - 1] / 2 + widths[i] / 2;
}

// Rounds the scale ω_L·M·B0 to float before squaring it in float, so the square becomes infinite
// once the scale passes about 1.8e19. E0Table relies on this to stay in single precision
// throughout.
float E0ScaleSquaredInSinglePrecision(double omegaL, double B0) {
    const float c = static_cast<float>(omegaL * kMagnetisation * B0);
    return c * c;
}

// Everything is zeroed first, then the field parameters are set, with ω_L = γ·B0. An out-of-range
// pulse count leaves nQ at 0 and is kept in setupError_, which ModelError reports on every later
// run.
TZELT::TZELT(double inclination_, double B0_, int nQ_, const double* pulseCurrent_, const double* tau_,
             double loopRadius, const KorBase& model)
    : TEMLoop(loopRadius, model, 1.0) {
    ClearForwardTables();
    inclination = inclination_;
    B0 = B0_;
    omegaL = kGyromagnetic * B0;
    if (nQ_ < 0 || nQ_ > kMaxPulses) {
        setupError_ = platform::Utf8Text("The number of pulses must be between 0 and " + std::to_string(kMaxPulses) +
                                         " (it is " + std::to_string(nQ_) + ").");
    } else {
        nQ = nQ_;
        // Both arrays must hold at least nQ values; with nQ = 0 nothing is read.
        std::copy(pulseCurrent_, pulseCurrent_ + nQ, pulseCurrent);
        std::copy(tau_, tau_ + nQ, tau);
    }
    InitRadialCells();
    InitDepthCells();
    InitAzimuthCells();
}

TZELT::TZELT() : TEMLoop() {
    ClearForwardTables();
    InitRadialCells();
    InitDepthCells();
    InitAzimuthCells();
}

// The EoFromC.txt table is written when the object goes; WriteE0 writes nothing if any row is not
// finite.
TZELT::~TZELT() { WriteE0(); }

// Leaves the cell widths and the dirty flag alone; only scalars, pulses, E0, K, Hr and Hz are
// zeroed.
void TZELT::ClearForwardTables() {
    inclination = 0.0;
    B0 = 0.0;
    omegaL = 0.0;
    nQ = 0;
    nR = nZ = nPhi = 0;
    for (int q = 0; q < kMaxPulses; ++q) {
        E0[q] = 0.0;
        pulseCurrent[q] = tau[q] = 0.0;
        for (Complex& v : K[q]) v = 0.0;
    }
    for (int r = 0; r < kMaxCells; ++r) {
        for (Complex& v : Hr[r]) v = 0.0;
        for (Complex& v : Hz[r]) v = 0.0;
    }
}

// Checks run in a fixed order: the setup error first, then the base model, then the radial widths.
// !(w > 0) also catches NaN, which a zero radius produces through log(0).
platform::Utf8Text TZELT::ModelError() const {
    if (!setupError_.empty()) return setupError_;
    platform::Utf8Text error = FieldModelError();
    if (!error.empty()) return error;
    for (double w : dr) {
        if (!(w > 0.0) || !std::isfinite(w))
            return platform::Utf8Text("The loop radius is too small for the radial cells.");
    }
    return {};
}

bool TZELT::ForwardE0() {
    errorText = ModelError();
    if (!errorText.empty()) return false;
    // Holds the layers, depth cells and dirty flag as they were before conversion, because the
    // conversion overwrites the water contents with per-cell values.
    const CellState before = SaveCells();
    // A refused conversion changes nothing, so no restore is needed here.
    if (!WaterLayersToCells()) return false;
    if (!CalcKernel()) {
        // The cells go back to the water layers they came from, so that a
        // later run converts the layers again and not the cells.
        RestoreCells(before);
        return false;
    }
    // A refused E0 is rolled back, but the new kernel and cells are kept, since CalcKernel has
    // already cleared dirty.
    Complex previous[kMaxPulses];
    std::copy(E0, E0 + nQ, previous);
    // Also writes Re[A].TXT, before the checks below run.
    CalcE0();
    errorText = E0Error();
    if (errorText.empty()) errorText = DiagnosticError();
    if (!errorText.empty()) {
        std::copy(previous, previous + nQ, E0);
        return false;
    }
    return true;
}

bool TZELT::CalcKernel() {
    errorText.clear();
    // A clean object's kernel already matches its cells, so no recomputation is done.
    if (!dirty) return true;
    errorText = ModelError();
    if (!errorText.empty()) return false;
    // A refused field or kernel leaves the tables as they were, so that
    // nothing computed from them (the E0 table written when the object goes)
    // meets a value that is not a number.
    struct Tables {
        Complex Hr[kMaxCells][kMaxCells], Hz[kMaxCells][kMaxCells], K[kMaxPulses][kMaxCells];
    };
    // The copy holds the full Hr, Hz and K tables and lives on the heap.
    auto saved = std::make_unique<Tables>();
    std::copy(&Hr[0][0], &Hr[0][0] + kMaxCells * kMaxCells, &saved->Hr[0][0]);
    std::copy(&Hz[0][0], &Hz[0][0] + kMaxCells * kMaxCells, &saved->Hz[0][0]);
    std::copy(&K[0][0], &K[0][0] + kMaxPulses * kMaxCells, &saved->K[0][0]);
    const auto refuse = [&] {
        std::copy(&saved->Hr[0][0], &saved->Hr[0][0] + kMaxCells * kMaxCells, &Hr[0][0]);
        std::copy(&saved->Hz[0][0], &saved->Hz[0][0] + kMaxCells * kMaxCells, &Hz[0][0]);
        std::copy(&saved->K[0][0], &saved->K[0][0] + kMaxPulses * kMaxCells, &K[0][0]);
        return false;
    };
    CalcLoopField();
    errorText = FieldError();
    if (!errorText.empty()) return refuse();
    KernelFromField();
    errorText = KernelError();
    if (!errorText.empty()) return refuse();
    // Dirty is cleared only after both checks pass, so a refused kernel is recomputed on the next
    // run.
    dirty = false;
    return true;
}

void TZELT::RestoreCells(const CellState& state) {
    // Restores the base part of the object, which carries the water layers and their contents.
    static_cast<KorBase&>(*this) = state.layers;
    dz = state.dz;
    nZ = state.nZ;
    dirty = state.dirty;
}

platform::Utf8Text TZELT::FieldError() const {
    double rMid[kRadialCells], zMid[kMaxCells];
    CellMidPoints(dr.data(), nR, rMid);
    CellMidPoints(dz.data(), nZ, zMid);
    // CalcLoopField records here the first cell whose transform failed, or {-1, -1}. A failed cell
    // whose values are still finite is reported as not converging; otherwise the scan below finds
    // the first non-finite value.
    const auto [fi, fj] = fieldFailure_;
    if (fi >= 0 && IsFinite(Hz[fi][fj]) && IsFinite(Hr[fi][fj])) {
        return platform::Utf8Text("The loop field did not converge at a radius of " + platform::StreamNumber(rMid[fi]) +
                                  " m and a depth of " + platform::StreamNumber(zMid[fj]) +
                                  " m: the model cannot be computed.");
    }
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nZ; ++j) {
            if (!IsFinite(Hz[i][j]) || !IsFinite(Hr[i][j])) {
                return platform::Utf8Text("The loop field is not a finite number at a radius of " +
                                          platform::StreamNumber(rMid[i]) + " m and a depth of " +
                                          platform::StreamNumber(zMid[j]) + " m: the model cannot be computed.");
            }
        }
    }
    return {};
}

platform::Utf8Text TZELT::KernelError() const {
    // Pulses are numbered from 1 in the message; the first non-finite entry found is the one
    // reported.
    for (int q = 0; q < nQ; ++q) {
        for (int z = 0; z < nZ; ++z) {
            if (!IsFinite(K[q][z])) {
                return platform::Utf8Text("The kernel of pulse " + std::to_string(q + 1) +
                                          " is not a finite number: check the pulses and the earth's field.");
            }
        }
    }
    return {};
}

platform::Utf8Text TZELT::E0Error() const {
    for (int q = 0; q < nQ; ++q) {
        if (!IsFinite(E0[q])) {
            return platform::Utf8Text("E0 of pulse " + std::to_string(q + 1) +
                                      " is not a finite number: check the water contents.");
        }
    }
    return {};
}

// Repeats the single-precision checks that WriteKernelMatrix and WriteE0 would otherwise fail
// silently on, so ForwardE0 refuses such results instead.
platform::Utf8Text TZELT::DiagnosticError() const {
    if (!KernelMatrixFinite())
        return platform::Utf8Text("The kernel matrix is beyond single precision: check the field and the cells.");
    const std::vector<E0TableRow> table = E0Table();
    for (int q = 0; q < nQ; ++q) {
        if (!std::isfinite(table[q].moment)) {
            return platform::Utf8Text("The pulse moment of pulse " + std::to_string(q + 1) +
                                      " is not a finite number.");
        }
        if (!std::isfinite(table[q].amplitude)) {
            return platform::Utf8Text("E0 of pulse " + std::to_string(q + 1) +
                                      " is beyond single precision: check the field and the water contents.");
        }
    }
    return {};
}

// ---- Cells ----

void TZELT::InitRadialCells() {
    // Widths grow geometrically away from the wire, where the field varies
    // fastest: 15 cells inside the loop (widest at the centre), 30 outside out
    // to four radii. The steps are single precision; the widths sum to R and 3R.
    nR = kRadialCells;
    dr.assign(nR, 0.0);
    const double a = radius;
    const double inner = static_cast<float>(std::log(a) / 15.0);
    // The differences telescope to e^(15·inner) − 1 = R − 1, and the fifteen added 1/15 terms
    // restore the sum to R. For R = 50, inner ≈ 0.261, so dr[14] ≈ 0.36 m next to the wire and
    // dr[0] ≈ 11.5 m at the centre. Small enough radii (0.01 m, say) give negative widths, which
    // ModelError refuses.
    for (int i = 0; i < 15; ++i) dr[14 - i] = std::exp((i + 1) * inner) - std::exp(i * inner) + 1.0 / 15.0;
    const double outer = static_cast<float>(std::log(3.0 * a) / 30.0);
    // The same scheme with thirty cells sums to 3R; cell 15 starts at the wire and is the
    // narrowest.
    for (int i = 0; i < 30; ++i) dr[15 + i] = std::exp((i + 1) * outer) - std::exp(i * outer) + 1.0 / 30.0;
    dirty = true;
}

void TZELT::InitDepthCells() {
    // 4 m and 2 m, twenty cells of 0.5 m, fifty-four of 104/54 m: 120 m in all.
    dz.clear();
    // The widths give nZ = 76 cells.
    dz.push_back(4.0);
    dz.push_back(2.0);
    dz.insert(dz.end(), 20, 0.5);
    dz.insert(dz.end(), 54, 104.0 / 54.0);
    nZ = static_cast<int>(dz.size());
    dirty = true;
}

void TZELT::InitAzimuthCells() {
    // Twelve widths per quarter growing geometrically from 0.034 rad beside
    // π/2 to 0.33 rad beside 0 and π; each quarter mirrors its neighbour. The
    // step is single precision; the twelve widths sum to π/2.
    nPhi = kAzimuthCells;
    dphi.assign(nPhi, 0.0);
    // The twelve differences telescope to π/2 − 0.1, and the twelve added 0.1/12 terms bring the
    // sum to π/2.
    const double step = static_cast<float>((std::log(kPi / 2) - std::log(0.1)) / 12.0);
    const double logTenth = std::log(0.1);
    for (int i = 0; i < 12; ++i) {
        const double w = std::exp(logTenth + (i + 1) * step) - std::exp(logTenth + i * step) + 0.1 / 12.0;
        // Indices 11 and 12 meet at π/2, and indices 35 and 36 at 3π/2, so the narrowest widths
        // sit beside those angles.
        dphi[11 - i] = w;
        dphi[12 + i] = w;
        dphi[35 - i] = w;
        dphi[36 + i] = w;
    }
    dirty = true;
}

bool TZELT::SetCellThickness(int n, const double* thick_) {
    if (n < 0 || n > kMaxCells) {
        errorText = platform::Utf8Text("The forward model takes 0 to " + std::to_string(kMaxCells) +
                                       " depth cells (it was given " + std::to_string(n) + ").");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // !(x >= 0) also refuses NaN.
        if (!(thick_[i] >= 0.0) || !std::isfinite(thick_[i])) {
            errorText = platform::Utf8Text("The depth cells must be 0 m thick or more!");
            return false;
        }
    }
    try {
        // The new widths are built and checked in a copy, and dz is swapped only on success, so
        // any refusal leaves the old cells in place.
        std::vector<double> cells(thick_, thick_ + n);
        if (!DepthsWritable(cells)) {
            errorText = TooDeep("The depth cells");
            return false;
        }
        dz.swap(cells);
    } catch (const std::bad_alloc&) {
        errorText = platform::Utf8Text("The depth cells could not be stored.");
        return false;
    }
    errorText.clear();
    nZ = n;
    return true;
}

void TZELT::GetCellThickness(int& n, double* thick_) const {
    n = nZ;
    std::copy(dz.begin(), dz.begin() + nZ, thick_);
}

bool TZELT::WaterLayersToCells() {
    // A clean object has already converted its layers, so the conversion is skipped.
    if (!dirty) return true;
    errorText.clear();
    if (nWater < 0 || nWater > kMaxWaterLayers) {
        errorText = platform::Utf8Text("The forward model takes at most " + std::to_string(kMaxWaterLayers) +
                                       " water layers (" + std::to_string(kMaxCells) + " depth cells); the model has " +
                                       std::to_string(nWater) + ".");
        return false;
    }
    double bottom = 0.0;
    for (int i = 0; i < nWater; ++i) {
        const std::string layer = "Water layer " + std::to_string(i + 1);
        // Layers must be finite, non-negative in thickness, and sorted without overlap. bottom
        // tracks the previous layer's base, starting at the ground surface (0).
        if (!std::isfinite(ztop[i]) || !std::isfinite(thick[i])) {
            errorText = platform::Utf8Text(layer + " needs a finite top and thickness.");
        } else if (thick[i] < 0.0) {
            errorText = platform::Utf8Text(layer + " has a negative thickness.");
        } else if (ztop[i] < bottom) {
            errorText = platform::Utf8Text(i == 0 ? layer + " starts above the ground."
                                                  : layer +
                                                        " starts above the bottom of the layer before it (layers "
                                                        "must be sorted from the top and must not overlap).");
        }
        if (!errorText.empty()) return false;
        bottom = ztop[i] + thick[i];
    }

    // Each layer becomes a gap cell without water, from the previous base to its top, followed by
    // ten equal slices holding its water. For example, tops {0, 10}, thicknesses {10, 20} and
    // contents {0.2, 0.3} give cells 0 m, ten of 1 m at 0.2, 0 m, ten of 2 m at 0.3, and a last
    // cell: 23 in all.
    const int cellCount = kCellsPerWaterLayer * nWater + 1;
    std::vector<double> cells(cellCount, 0.0), contents(cellCount, 0.0);
    bottom = 0.0;
    for (int i = 0; i < nWater; ++i) {
        const int first = kCellsPerWaterLayer * i;
        cells[first] = ztop[i] - bottom;
        for (int k = 1; k <= 10; ++k) {
            cells[first + k] = thick[i] / 10.0;
            contents[first + k] = water[i];
        }
        bottom = ztop[i] + thick[i];
    }
    // The cell below the last layer keeps the thickness the table held there
    // (0 when it held none) and carries no water.
    const int last = cellCount - 1;
    cells[last] = last < static_cast<int>(dz.size()) ? dz[last] : 0.0;
    if (!DepthsWritable(cells)) {
        errorText = TooDeep("The water layers");
        return false;
    }
    // From here on water[] holds one content per cell rather than per layer, which is why a
    // refused kernel restores the layers.
    std::copy(contents.begin(), contents.end(), water);
    dz.swap(cells);
    nZ = cellCount;
    dirty = true;
    return true;
}

void TZELT::CellsToWaterLayers() {
    // Each cell becomes one dry layer, stacked from the surface; thick, ztop and water must each
    // hold nZ entries.
    nWater = nZ;
    for (int i = 0; i < nZ; ++i) {
        thick[i] = dz[i];
        water[i] = 0.0;
        ztop[i] = i == 0 ? 0.0 : ztop[i - 1] + thick[i - 1];
    }
}

// Gives the sine and cosine at each azimuth cell's midpoint, which KernelFromField uses to resolve
// the field across B0.
void TZELT::AzimuthSinCos(double* s, double* c) const {
    double mid[kAzimuthCells];
    CellMidPoints(dphi.data(), nPhi, mid);
    for (int p = 0; p < nPhi; ++p) {
        s[p] = std::sin(mid[p]);
        c[p] = std::cos(mid[p]);
    }
}

// ---- Loop field and kernel ----

void TZELT::CalcLoopField() {
    double rMid[kRadialCells], zMid[kMaxCells];
    CellMidPoints(dr.data(), nR, rMid);
    CellMidPoints(dz.data(), nZ, zMid);
    // The field is computed for a unit current; the pulse moment enters only later, through θ in
    // KernelFromField.
    current = 1.0;
    // Converts the angular Larmor frequency ω_L into cycles per second.
    const double f = omegaL / (2.0 * kPi);
    fieldFailure_ = {-1, -1};
    for (int i = 0; i < nR; ++i) {
        // Runs once per radial cell so that the host stays responsive during the long loop.
        platform::Host().ProcessMessages();
        for (int j = 0; j < nZ; ++j) {
            // A value whose transform did not converge is no field: the first
            // such cell ends the computation, which the caller refuses.
            if (CalcField(f, rMid[i], zMid[j], Hz[i][j], Hr[i][j]) != 0) {
                // Cells after the failed one keep the values from the previous run; CalcKernel
                // restores all of them when it refuses.
                fieldFailure_ = {i, j};
                return;
            }
        }
    }
}

void TZELT::KernelFromField() {
    // Per cell the protons tip by θ = (γ/2)·μ0·|H⊥|·q, the co-rotating half of
    // the linear field across B0, and answer with μ0·H⊥·sin θ (reciprocity).
    // H⊥ is complex (the field lags in a conductor): P = a² + b² generalises
    // |H⊥|², B = |√P| its amplitude, and P/B its complex direction.
    double sinPhi[kAzimuthCells], cosPhi[kAzimuthCells], rMid[kRadialCells];
    AzimuthSinCos(sinPhi, cosPhi);
    CellMidPoints(dr.data(), nR, rMid);
    const double sinI = std::sin(inclination), cosI = std::cos(inclination);
    const double g = kHalfGyromagnetic * Mu0;

    // P/B and B depend on the cell, not on the pulse: form them once per depth.
    const int terms = nR * nPhi;
    std::vector<Complex> direction(terms);
    std::vector<double> amplitude(terms);
    for (int z = 0; z < nZ; ++z) {
        for (int r = 0; r < nR; ++r) {
            for (int p = 0; p < nPhi; ++p) {
                const TransverseField t = FieldAcrossEarthField(Hr[r][z], Hz[r][z], sinPhi[p], cosPhi[p], sinI, cosI);
                const Complex P = t.a * t.a + t.b * t.b;
                const double B = std::abs(std::sqrt(P));
                // A cell without transverse field tips nothing (P/B would be 0/0).
                direction[r * nPhi + p] = P == Complex(0.0) ? Complex(0.0) : (1.0 / B) * P;
                amplitude[r * nPhi + p] = B;
            }
        }
        for (int q = 0; q < nQ; ++q) {
            // Q is the pulse moment, current times duration, and sets the tip angle θ with the
            // cell's amplitude.
            const double Q = pulseCurrent[q] * tau[q];
            Complex S = 0.0;
            for (int r = 0; r < nR; ++r) {
                for (int p = 0; p < nPhi; ++p) {
                    const Complex d = direction[r * nPhi + p];
                    if (d == Complex(0.0)) continue;
                    const double theta = g * amplitude[r * nPhi + p] * Q;
                    // Weighting by r·Δr·Δφ integrates over the polar area at this depth.
                    S += d * std::sin(theta) * rMid[r] * dr[r] * dphi[p];
                }
            }
            K[q][z] = S * Mu0;
        }
    }
}

// ---- E0 ----

void TZELT::CalcE0() {
    std::vector<float> realPart(static_cast<size_t>(nQ) * nZ);
    for (int q = 0; q < nQ; ++q) {
        Complex S = 0.0;
        for (int z = 0; z < nZ; ++z) {
            // E0 sums kernel × water × thickness over the depth cells; water[z] is the per-cell
            // content the conversion wrote.
            S += K[q][z] * water[z] * dz[z];
            // Stores the real parts row by row in q·nZ + z order, for Re[A].TXT.
            realPart[static_cast<size_t>(q) * nZ + z] = KernelMatrixReal(q, z);
        }
        E0[q] = (omegaL * kMagnetisation * B0) * S;
    }
    WriteKernelMatrix(realPart);
}

float TZELT::KernelMatrixReal(int q, int z) const {
    // Matrix entry A = K·Δz·ω_L·M·B0. The real part is rounded to float, so it becomes infinite
    // when it is out of range; the imaginary part stays in double.
    return static_cast<float>(K[q][z].real() * dz[z] * omegaL * kMagnetisation * B0);
}

double TZELT::KernelMatrixImag(int q, int z) const { return K[q][z].imag() * dz[z] * omegaL * kMagnetisation * B0; }

bool TZELT::KernelMatrixFinite() const {
    for (int q = 0; q < nQ; ++q) {
        for (int z = 0; z < nZ; ++z) {
            const double re = KernelMatrixReal(q, z);
            const double im = KernelMatrixImag(q, z);
            // The magnitude is checked as well because it is also written to Re[A].TXT.
            if (!std::isfinite(re) || !std::isfinite(im) || !std::isfinite(std::sqrt(re * re + im * im))) return false;
        }
    }
    return true;
}

void TZELT::WriteKernelMatrix(const std::vector<float>& realPart) const {
    // Writes nothing at all when any entry fails the finiteness check or when the file cannot be
    // opened.
    if (!KernelMatrixFinite()) return;
    DiagnosticFile out("Re[A].TXT");
    if (!out.IsOpen()) return;
    WriteMatrixRows(out, realPart, nQ, nZ);
    out.Printf(" iQ     jZ    Re[A]     Im[A]     ||A||\n");
    for (int q = 0; q < nQ; ++q) {
        for (int z = 0; z < nZ; ++z) {
            const double re = realPart[static_cast<size_t>(q) * nZ + z];
            const double im = KernelMatrixImag(q, z);
            // Pulse and cell indices are written from 0 here, unlike the 1-based numbers in the
            // error messages.
            out.Printf("%d  %d  %.3E  %.3E  %.3E\n", q, z, re, im, std::sqrt(re * re + im * im));
        }
    }
}

// Both arrays must hold nQ values.
void TZELT::GetE0(double* re, double* im) const {
    for (int q = 0; q < nQ; ++q) {
        re[q] = E0[q].real();
        im[q] = E0[q].imag();
    }
}

void TZELT::GetE0AmplitudePhase(double* amp, double* phase) const {
    for (int q = 0; q < nQ; ++q) amp[q] = std::abs(E0[q]);
    CalcE0Phase(phase);
}

void TZELT::CalcE0Phase(double* phase) const {
    double re[kMaxPulses], im[kMaxPulses];
    GetE0(re, im);
    // The phase is computed from the real and imaginary parts of all nQ pulses together through
    // ContinuousPhase.
    ContinuousPhase(re, im, nQ, phase);
}

std::vector<E0TableRow> TZELT::E0Table() const {
    // |E0|² = c²·Σ_j Σ_k w_j·w_k·Δz_j·Δz_k·Re(K_j·conj K_k), in single precision.
    const float c2 = E0ScaleSquaredInSinglePrecision(omegaL, B0);
    // std::max guards the row count against a negative nQ.
    std::vector<E0TableRow> rows(static_cast<std::size_t>(std::max(nQ, 0)));
    for (int q = 0; q < nQ; ++q) {
        float S = 0.0f;
        for (int j = 0; j < nZ; ++j) {
            for (int k = 0; k < nZ; ++k) {
                // Re(K_j·conj K_k) = Re K_j·Re K_k + Im K_j·Im K_k, so the double sum equals |Σ
                // w·Δz·K|² times c².
                const double cross = K[q][j].real() * K[q][k].real() + K[q][j].imag() * K[q][k].imag();
                // The accumulator is rounded to float after every term, so an overflow stays
                // infinite and DiagnosticError refuses it.
                S = static_cast<float>(S + water[j] * cross * c2 * dz[k] * dz[j] * water[k]);
            }
        }
        // The moment is I·τ scaled by 1000 for the Q/A.ms column, and the amplitude is converted
        // from squared volts to nanovolts before the square root.
        rows[q] = {pulseCurrent[q] * tau[q] * 1000.0,
                   std::sqrt(static_cast<float>(S * kSquaredNanovoltsPerSquaredVolt))};
    }
    return rows;
}

void TZELT::WriteE0() const {
    const std::vector<E0TableRow> rows = E0Table();
    for (const E0TableRow& row : rows) {
        // A single non-finite row suppresses the whole file.
        if (!std::isfinite(row.moment) || !std::isfinite(row.amplitude)) return;
    }
    DiagnosticFile out("EoFromC.txt");
    if (!out.IsOpen()) return;
    out.Printf("Q/A.ms     Eo/nV\n");
    for (const E0TableRow& row : rows)
        out.Printf("%12.1f     %12.3e\n", row.moment, static_cast<double>(row.amplitude));
}

}  // namespace zelt
