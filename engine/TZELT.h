#pragma once
// The surface NMR forward model.
//
// A loop on a layered earth, the earth's field (strength B0, inclination I) and
// a list of pulses (current and length) give, for every pulse moment q, the
// complex kernel K(q, z) of every depth cell z and the initial signal
// amplitude E0(q) = ωL·M·B0·Σ_z K(q, z)·w(z)·Δz (w the water content).
//
// Three stages, each kept in the object: the loop field Hz, Hr at 1 A and the
// Larmor frequency on a grid of radial and depth cells (a Hankel transform per
// value); the kernel, a sum of that field over radial and azimuthal cells per
// pulse moment and depth cell; and E0. The field and the kernel are recomputed
// only while `dirty` is set; E0 on every request.
//
// SI units inside: angles in rad, B0 in T, lengths in m, currents in A, pulse
// lengths in s, E0 in V. The object is large (fixed tables): create it on the heap.
#include "engine/TEMLoop.h"

#include <string>
#include <vector>

namespace zelt {

inline constexpr int kMaxPulses = 100;
inline constexpr int kMaxCells = 100;
inline constexpr int kRadialCells = 45;
inline constexpr int kAzimuthCells = 48;
inline constexpr int kDefaultDepthCells = 76;

// Mid-points of n contiguous cells of the given widths starting at 0.
void CellMidPoints(const double* widths, int n, double* mid);

class TZELT : public TEMLoop {
public:
    // Pulses (nQ ≤ 100; currents in A, lengths in s), loop radius in m, a copy
    // of the earth model. Installs the default radial, depth and azimuthal cells.
    TZELT(double inclination, double B0, int nQ, const double* pulseCurrent, const double* tau, double loopRadius,
          const KorBase& model);
    // A 1 m loop on the default model, no pulses, zero field: to be filled in.
    TZELT();
    // Writes "EoFromC.txt".
    ~TZELT();
    TZELT(const TZELT&) = delete;
    TZELT& operator=(const TZELT&) = delete;

    // Empty when the model can be computed, else the reason to show: the
    // resistivity layers, the loop radius (too small for the radial cells) or
    // the pulse count. Water layers are checked when they become cells.
    std::string ModelError() const;
    // The reason the last refused operation gave (empty after a success).
    const std::string& ErrorText() const { return errorText; }

    // WaterLayersToCells, CalcKernel, CalcE0. False (with ErrorText) when the
    // model is refused; nothing is changed then.
    bool ForwardE0();
    // While dirty: the loop field and the kernel, then dirty := false.
    // False (with ErrorText, kernel left stale) when the model is refused.
    bool CalcKernel();
    bool UpdateKernel() { return CalcKernel(); }
    // E0 of every pulse from the kernel, water contents and cells; writes "Re[A].TXT".
    void CalcE0();
    void UpdateE0() { CalcE0(); }

    void GetE0(double* re, double* im) const;
    void GetE0AmplitudePhase(double* amp, double* phase) const;
    // The continuous phase of E0 in rad (the shared phase rule).
    void CalcE0Phase(double* phase) const;

    // Replaces the depth cells (0 ≤ n ≤ 100, thicknesses finite and ≥ 0);
    // false and nothing changed otherwise. Leaves dirty alone.
    bool SetCellThickness(int n, const double* thick);
    void GetCellThickness(int& n, double* thick) const;
    // While dirty: every water layer becomes a gap cell (from the bottom of the
    // layer above to its top, water 0) and ten cells of a tenth of its thickness;
    // one more cell of water 0 follows. Refused (false, with ErrorText, nothing
    // changed) for more than 9 layers (100 cells) or layers that overlap, are
    // unsorted, or have a negative or non-finite top or thickness.
    bool WaterLayersToCells();
    // One water layer of water content 0 per depth cell.
    void CellsToWaterLayers();

    void InitRadialCells();
    void InitDepthCells();
    void InitAzimuthCells();
    // Hz and Hr at 1 A for every radial and depth cell; lets the host process
    // pending messages once per radial cell.
    void CalcLoopField();
    // The kernel sum from the Hz and Hr tables as they stand.
    void KernelFromField();
    void AzimuthSinCos(double* s, double* c) const;
    // "EoFromC.txt": pulse moment (A·ms) and |E0| (nV) recomputed in single precision.
    void WriteE0() const;

    double inclination;  // of the earth's field, rad
    double B0;           // strength of the earth's field, T
    double omegaL;       // Larmor angular frequency 2.67522e8·B0, rad/s
    int nQ;              // number of pulses
    Complex E0[kMaxPulses];
    double pulseCurrent[kMaxPulses];  // A
    double tau[kMaxPulses];           // pulse length, s
    Complex K[kMaxPulses][kMaxCells];  // kernel: pulse × depth cell
    int nR;    // radial cells (45)
    int nZ;    // depth cells (76 by default), at most 100
    int nPhi;  // azimuthal cells (48)
    std::vector<double> dz;    // depth-cell thicknesses from the surface down, m (nZ entries)
    std::vector<double> dr;    // radial-cell widths from the centre out, m
    std::vector<double> dphi;  // azimuthal-cell widths from azimuth 0, rad
    Complex Hr[kMaxCells][kMaxCells];  // radial field at 1 A: radial cell × depth cell
    Complex Hz[kMaxCells][kMaxCells];  // vertical field at 1 A

protected:
    std::string errorText;

private:
    void ClearForwardTables();
    void WriteKernelMatrix(const std::vector<float>& realPart) const;

    std::string setupError_;  // a pulse count the tables cannot hold
};

}  // namespace zelt
