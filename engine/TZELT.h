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
#include <utility>
#include <vector>

namespace zelt {

inline constexpr int kMaxPulses = 100;
inline constexpr int kMaxCells = 100;
inline constexpr int kRadialCells = 45;
inline constexpr int kAzimuthCells = 48;
inline constexpr int kDefaultDepthCells = 76;

// Scale of E0 = ωL·kMagnetisation·B0·Σ K·w·Δz (the nuclear magnetisation of
// water per tesla folded into one constant).
inline constexpr double kMagnetisation = 0.00329;
// Scale of the free-space kernel matrix handed to the library and of the
// kernel dump: ωL·kFreeSpaceScale·B0·K·Δz. It is kMagnetisation·4π² to four
// digits (the magnetisation worked out with h in place of ħ): a solution x of
// that matrix fits the data with x·kFreeSpaceScale/kMagnetisation of water,
// the factor kWaterPerFreeSpaceSolution (about 39.5). The library keeps the
// scale its regularisation factors are chosen for; the water is reported in
// true units.
inline constexpr double kFreeSpaceScale = 0.1299;
inline constexpr double kWaterPerFreeSpaceSolution = kFreeSpaceScale / kMagnetisation;

// Mid-points of n contiguous cells of the given widths starting at 0.
void CellMidPoints(const double* widths, int n, double* mid);

// The square c² of the scale c = ωL·kMagnetisation·B0 of E0, as the E0 table
// and the Occam sensitivities form it: c rounded to single precision, c² a
// single-precision product. A field too strong for single precision makes it
// infinite (from about 4.58e6 T).
float E0ScaleSquaredInSinglePrecision(double omegaL, double B0);

// A row of the E0 table of "EoFromC.txt": the pulse moment (A·ms) and |E0|
// (nV) recomputed in single precision.
struct E0TableRow {
    double moment;
    float amplitude;
};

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
    platform::Utf8Text ModelError() const;
    // The reason the last refused operation gave (empty after a success).
    const platform::Utf8Text& ErrorText() const { return errorText; }

    // WaterLayersToCells, CalcKernel, CalcE0. False (with ErrorText) when the
    // model is refused, or when the field, the kernel or E0 is not a finite
    // number, or when a value of the diagnostic files would not be (the
    // single-precision kernel matrix of "Re[A].TXT", the E0 table of
    // "EoFromC.txt"). After a refused field or kernel the cells, water
    // contents, field and kernel tables and E0 are as they were; after a
    // refused E0 the new cells and kernel stay and E0 is as it was.
    bool ForwardE0();
    // While dirty: the loop field and the kernel, then dirty := false.
    // False (with ErrorText, kernel left stale, the field and kernel tables as
    // they were) when the model is refused or when a field value or a kernel
    // entry is not a finite number.
    bool CalcKernel();
    bool UpdateKernel() { return CalcKernel(); }
    // E0 of every pulse from the kernel, water contents and cells; writes
    // "Re[A].TXT" when each of its values is a finite number.
    void CalcE0();
    void UpdateE0() { CalcE0(); }

    void GetE0(double* re, double* im) const;
    void GetE0AmplitudePhase(double* amp, double* phase) const;
    // The continuous phase of E0 in rad (the shared phase rule).
    void CalcE0Phase(double* phase) const;

    // Replaces the depth cells (0 ≤ n ≤ 100, thicknesses finite and ≥ 0, the
    // depths they sum to within single precision, as the depth files write
    // them); false, with ErrorText saying which, and nothing else changed
    // otherwise. Leaves dirty alone.
    bool SetCellThickness(int n, const double* thick);
    void GetCellThickness(int& n, double* thick) const;
    // While dirty: every water layer becomes a gap cell (from the bottom of the
    // layer above to its top, water 0) and ten cells of a tenth of its thickness;
    // one more cell of water 0 follows. Refused (false, with ErrorText, nothing
    // changed) for more than 9 layers (100 cells), layers that overlap, are
    // unsorted, or have a negative or non-finite top or thickness, and cells
    // whose depths, summed in single precision as the depth files sum them,
    // would overflow.
    bool WaterLayersToCells();
    // One water layer of water content 0 per depth cell.
    void CellsToWaterLayers();

    void InitRadialCells();
    void InitDepthCells();
    void InitAzimuthCells();
    // Hz and Hr at 1 A for every radial and depth cell; lets the host process
    // pending messages once per radial cell. Stops at the first cell whose
    // transform did not converge (or is not finite), which FieldError names.
    void CalcLoopField();
    // The kernel sum from the Hz and Hr tables as they stand.
    void KernelFromField();
    void AzimuthSinCos(double* s, double* c) const;
    // The rows of "EoFromC.txt", pulse by pulse.
    std::vector<E0TableRow> E0Table() const;
    // "EoFromC.txt": pulse moment (A·ms) and |E0| (nV) recomputed in single
    // precision. Written only when every value is a finite number; otherwise
    // the file is left as it was.
    void WriteE0() const;

    // ---- Kernel accuracy check and dumps ----

    // Judges the mid-point sampling of the kernel on pulse p: halves the first
    // depth cell and repeats the last, puts 0.2 of water into cells 15..18
    // (12 m to 14 m on the default cells), recomputes kernel and E0, and writes
    // "Re[A].TXT", "KernelA.txt", "Interp_K.txt" (every second cell's kernel
    // from its neighbours by Aitken interpolation) and "integ_K.txt" (the
    // kernel integrated over each cell beside mid-point value × thickness).
    // The object keeps the refined cells, the test model and its E0. n and out
    // are not used. False (ErrorText, nothing changed) for a pulse index
    // outside 0..nQ − 1, more than 98 cells, or a model whose kernel cannot be
    // computed.
    bool CheckAitkenAccuracy(int n, double* out, int p);
    // ∫ over [a, b] of the continued-fraction interpolant of the table
    // (X ascending, n entries), by a composite 5-point Gauss–Legendre rule on
    // 1, 2, 3, … equal parts until two passes agree to eps relative; 0 for b = a.
    static double IntegrateKernel(double a, double b, double eps, const double* X, const double* Y, int n);
    // "KernelA.txt": mid-depth and ωL·0.00329·B0·K of every cell for the
    // first pulse (whatever p is).
    void WriteKernelA(int p) const;
    // "Interp_K.txt": Re K of pulse p per cell beside the value interpolated
    // from the even cells (the odd ones) or repeated (the others).
    void WriteInterpolatedKernel(int p) const;
    // "Kernel.TXT": every pulse and cell, ωL·0.1299·B0·K·Δz with its modulus.
    void WriteKernel() const;

    // ---- Free-space inversion by the numerical library ----

    // Inverts data (nQ amplitudes in V) for the water content of each depth
    // cell with the free-space kernel and the library routine of the method
    // (FreeSpaceRoutine): every resistivity layer becomes 1e8 ohm·m; a stale
    // kernel is rebuilt for free space on the 76 default cells, one water
    // layer per cell. 1 on success, with the fitted amplitudes in data and the
    // water contents (the library's solution × kWaterPerFreeSpaceSolution) in
    // water; writes "A.TXT" and "AT.TXT" (the matrix handed to the library),
    // then, after the solve, "<parameter>.txt" (named after the returned
    // parameter × 1e10) and "WC_Free.txt", both with the water contents. 0 on
    // failure with data unchanged: a missing library or routine (its message
    // shown; "A.TXT" and "AT.TXT" are written already), a routine reporting
    // failure (ErrorText), or a refusal before anything is written
    // (ErrorText: more pulses than the object holds, data that are not
    // finite, a model whose kernel cannot be computed). 0 also when a result
    // file cannot be created or written, with the results in place: ErrorText
    // names each such file and the system's reason (ResultsInPlace).
    // currents is not used.
    int InvertByLibrary(int nQ, const double* currents, double* data, int method, double alpha);
    // Whether the last free-space solve put its fitted amplitudes and water
    // contents in place, also when its result files could not be written.
    bool ResultsInPlace() const { return resultsInPlace_; }
    // Synthetic data: |E0| of the model (computed first when E0 looks empty),
    // with Gaussian noise when snr ≥ 0.001 dB (AddGaussianNoise), inverted by
    // InvertByLibrary. data (nQ values) receives the fitted amplitudes, or the
    // synthetic data on failure.
    int InverseFreeSpace(int method, double alpha, double* data, double snr);
    // Searches the regularisation parameter: 50 inversions of Re E0 with
    // α_k = α·0.2^(k+1) (single precision), err[k] the mean relative misfit
    // Σ|fit − Re E0|/|fit| / nQ, best the α of the least misfit (the earliest
    // among equals), then a final run with it. Writes "Gama.TXT" (err and α
    // of each trial). Refused before any trial (ErrorText, nothing written,
    // outputs untouched) for the two parameter scans, which give no model to
    // measure, and for an α that is negative or whose trials single precision
    // cannot hold. A missing library or routine ends the search at its first
    // trial (one message); a trial whose solve fails, whose result files
    // cannot be written or whose misfit is not finite (a fit of 0 beside data
    // that are not) ends it with ErrorText naming the trial and its α; in
    // both cases the outputs are untouched and "Gama.TXT" is not written.
    // 1 when the final run succeeded and "Gama.TXT" was written; otherwise
    // ErrorText says which failed.
    int InverseOptimalAlfa(int method, double alpha, float* err, float* alphas, float* best);

    double inclination;  // of the earth's field, rad
    double B0;           // strength of the earth's field, T
    double omegaL;       // Larmor angular frequency 2.67522e8·B0, rad/s
    int nQ;              // number of pulses
    Complex E0[kMaxPulses];
    double pulseCurrent[kMaxPulses];   // A
    double tau[kMaxPulses];            // pulse length, s
    Complex K[kMaxPulses][kMaxCells];  // kernel: pulse × depth cell
    int nR;                            // radial cells (45)
    int nZ;                            // depth cells (76 by default), at most 100
    int nPhi;                          // azimuthal cells (48)
    std::vector<double> dz;            // depth-cell thicknesses from the surface down, m (nZ entries)
    std::vector<double> dr;            // radial-cell widths from the centre out, m
    std::vector<double> dphi;          // azimuthal-cell widths from azimuth 0, rad
    Complex Hr[kMaxCells][kMaxCells];  // radial field at 1 A: radial cell × depth cell
    Complex Hz[kMaxCells][kMaxCells];  // vertical field at 1 A

protected:
    platform::Utf8Text errorText;

private:
    enum class LibraryOutcome { Solved, Refused, BindingFailed, SolveFailed, FileFailed };
    LibraryOutcome SolveFreeSpace(int count, double* data, int method, double alpha);
    // Refusal of the free-space inversion's input (empty when it can run).
    platform::Utf8Text FreeSpaceInputError(int count, const double* data) const;
    // Every resistivity layer at 1e8 ohm·m; a stale kernel rebuilt for free
    // space on the default cells, one water layer per cell. False (ErrorText,
    // the model and cells as they were) when it cannot be computed.
    bool UseFreeSpaceKernel();
    // Computes E0 when it looks empty ((Re E0 of the third pulse)² < 1e-20)
    // and marks the kernel stale for the free-space rebuild; false when the
    // model is refused.
    bool EnsureE0ForInversion();

    // The earth model record and the depth cells, as a refused computation
    // leaves them.
    struct CellState {
        KorBase layers;
        std::vector<double> dz;
        int nZ;
        bool dirty;
    };
    CellState SaveCells() const { return {*this, dz, nZ, dirty}; }
    void RestoreCells(const CellState& state);
    // The radial and depth cell at which the last CalcLoopField stopped
    // ({−1, −1} when every cell converged).
    std::pair<int, int> fieldFailure_{-1, -1};
    // Empty when the field (on the radial and depth grid) converged and is finite,
    // respectively every kernel entry or every E0; else the reason to show.
    platform::Utf8Text FieldError() const;
    platform::Utf8Text KernelError() const;
    platform::Utf8Text E0Error() const;
    // Empty when every value of "Re[A].TXT" and "EoFromC.txt" is finite; else
    // the reason to show.
    platform::Utf8Text DiagnosticError() const;
    // Entry (q, z) of the kernel matrix A = Re K·Δz·ωL·kMagnetisation·B0 of
    // "Re[A].TXT" in single precision, and its imaginary counterpart.
    float KernelMatrixReal(int q, int z) const;
    double KernelMatrixImag(int q, int z) const;
    // Every entry of "Re[A].TXT" (both parts and the modulus) is finite.
    bool KernelMatrixFinite() const;

    void ClearForwardTables();
    // "Re[A].TXT" from the real parts (nQ × nZ, pulse by pulse); skipped when
    // KernelMatrixFinite does not hold.
    void WriteKernelMatrix(const std::vector<float>& realPart) const;

    platform::Utf8Text setupError_;  // a pulse count the tables cannot hold
    bool resultsInPlace_ = false;    // set by the free-space solve
};

}  // namespace zelt
