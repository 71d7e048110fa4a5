// The accuracy check of TZELT's kernel and its dumps.
//
// The forward model samples K(q, z) at the mid-point of each depth cell and
// treats it as constant over the cell. The check sets that against two
// independent views of the same kernel: every second cell predicted from its
// neighbours by Aitken interpolation, and the kernel integrated over each cell
// (a rational interpolant through the mid-point samples, integrated by a
// composite Gauss–Legendre rule) beside mid-point value × thickness.
#include "engine/TZELT.h"

#include "engine/DiagnosticFile.h"
#include "engine/Interpolation.h"
#include "platform/core/Conversions.h"

#include <cmath>
#include <vector>

namespace zelt {
namespace {

constexpr double kTestWater = 0.2;
constexpr int kTestCells[] = {15, 16, 17, 18};  // 12 m to 14 m on the refined default cells

// The 5-point Gauss–Legendre rule on [−1, 1] to ten digits.
constexpr double kGaussNodes[5] = {-0.9061798459, -0.5384693101, 0.0, 0.5384693101, 0.9061798459};
constexpr double kGaussWeights[5] = {0.2369268851, 0.4786286705, 0.5688888889, 0.4786286705, 0.2369268851};

// Mid-depth of every cell: its top (the thicknesses above it summed from the
// surface, as the water-layer table holds them) plus half its thickness.
std::vector<double> MidDepths(const std::vector<double>& dz, int nZ) {
    std::vector<double> mid(nZ);
    double top = 0.0;
    for (int z = 0; z < nZ; ++z) {
        mid[z] = top + dz[z] / 2;
        top = top + dz[z];
    }
    return mid;
}

}  // namespace

bool TZELT::CheckAitkenAccuracy(int n, double* out, int p) {
    (void)n;
    (void)out;
    if (p < 0 || p >= nQ) {
        errorText = platform::Utf8Text("The pulse index of the accuracy check must be between 0 and " +
                                       std::to_string(nQ - 1) + " (it is " + std::to_string(p) + ").");
        return false;
    }
    if (nZ < 1 || nZ > kMaxCells - 2) {
        errorText = platform::Utf8Text("The accuracy check adds two depth cells to at most " +
                                       std::to_string(kMaxCells - 2) + " (there are " + std::to_string(nZ) + ").");
        return false;
    }
    errorText = ModelError();
    if (!errorText.empty()) return false;

    // Refine: the first cell halved, the last one repeated.
    const CellState before = SaveCells();
    std::vector<double> cells;
    cells.push_back(dz[0] / 2);
    cells.push_back(dz[0] / 2);
    cells.insert(cells.end(), dz.begin() + 1, dz.begin() + nZ);
    cells.push_back(dz[nZ - 1]);
    if (!SetCellThickness(static_cast<int>(cells.size()), cells.data())) {
        errorText = platform::Utf8Text("The refined depth cells could not be set.");
        return false;
    }
    // The kernel of the old cells no longer matches the new ones.
    dirty = true;
    CellsToWaterLayers();
    if (!CalcKernel()) {
        RestoreCells(before);
        return false;
    }
    for (int z : kTestCells) water[z] = kTestWater;
    CalcE0();
    WriteKernelA(p);
    WriteInterpolatedKernel(p);

    const std::vector<double> mid = MidDepths(dz, nZ);
    std::vector<double> re(nZ), im(nZ);
    for (int z = 0; z < nZ; ++z) {
        re[z] = K[p][z].real();
        im[z] = K[p][z].imag();
    }
    DiagnosticFile file("integ_K.txt");
    file.Printf(" z     intRe     reK*dz     intIm     imK*dz\n");
    for (int z = 0; z < nZ; ++z) {
        const double a = ztop[z], b = ztop[z] + thick[z];
        const double intRe = IntegrateKernel(a, b, 1e-12, mid.data(), re.data(), nZ);
        const double intIm = IntegrateKernel(a, b, 1e-12, mid.data(), im.data(), nZ);
        file.Printf("%g %g %g %g %g\n", mid[z], intRe, re[z] * thick[z], intIm, im[z] * thick[z]);
    }
    return true;
}

double TZELT::IntegrateKernel(double a, double b, double eps, const double* X, const double* Y, int n) {
    int m = 1;
    double h = b - a;
    const double smallest = std::abs(0.001 * h);
    double previous = 1e35, g = 0.0, e = eps + 1.0;
    // A new pass splits [a, b] into one part more, down to a thousandth of it.
    while (e >= eps && std::abs(h) > smallest) {
        g = 0.0;
        for (int i = 1; i <= m; ++i) {
            const double alpha = a + (i - 1) * h, beta = a + i * h;
            for (int j = 0; j < 5; ++j)
                g += kGaussWeights[j] *
                     FractionInterpolate(X, Y, n, ((beta + alpha) + (beta - alpha) * kGaussNodes[j]) / 2);
        }
        g = g * h / 2;
        e = std::abs(g - previous) / (1.0 + std::abs(g));
        previous = g;
        ++m;
        h = (b - a) / m;
    }
    return g;
}

void TZELT::WriteKernelA(int p) const {
    (void)p;
    DiagnosticFile file("KernelA.txt");
    if (nQ < 1) return;
    const double scale = kMagnetisation * omegaL * B0;
    float top = 0.0f;
    for (int z = 0; z < nZ; ++z) {
        const Complex v = scale * K[0][z];
        file.Printf("%g %g %g\n", top + dz[z] / 2, v.real(), v.imag());
        top = static_cast<float>(top + dz[z]);
    }
}

void TZELT::WriteInterpolatedKernel(int p) const {
    DiagnosticFile file("Interp_K.txt");
    if (p < 0 || p >= nQ) return;
    const std::vector<double> mid = MidDepths(dz, nZ);
    std::vector<double> v(nZ), w(nZ);
    for (int z = 0; z < nZ; ++z) w[z] = v[z] = K[p][z].real();

    // Nodes: the even cells, and the last odd cell in place of the last even one.
    const int M = nZ / 2;
    if (M >= 1) {
        std::vector<double> x(M), y(M);
        for (int j = 0; j + 1 < M; ++j) {
            x[j] = mid[2 * j];
            y[j] = v[2 * j];
        }
        x[M - 1] = mid[2 * M - 1];
        y[M - 1] = v[2 * M - 1];
        for (int k = 0; k + 1 < M; ++k) w[2 * k + 1] = AitkenInterpolate(x.data(), y.data(), M, mid[2 * k + 1], 1e-10);
    }
    file.Printf(" z        Re[K]       Aitken_K\n");
    for (int z = 0; z < nZ; ++z) file.Printf("%g  %g %g\n", mid[z], v[z], w[z]);
}

void TZELT::WriteKernel() const {
    DiagnosticFile file("Kernel.TXT");
    if (!file.IsOpen()) return;
    file.Printf(" iQ     jZ   Q      Z      Re[A]     Im[A]     ||A||\n");
    const double scale = omegaL * kFreeSpaceScale * B0;
    for (int q = 0; q < nQ; ++q) {
        const std::string moment = platform::FormatFloat("#0.0E+00", pulseCurrent[q] * tau[q]);
        double s = 0.0;
        for (int z = 0; z < nZ; ++z) {
            s += dz[z] / 2;
            const Complex v = scale * K[q][z] * dz[z];
            file.Printf("%d  %d  %s  %s %.3E  %.3E  %.3E\n", q, z, moment.c_str(),
                        platform::FormatFloat("#0.0", -s).c_str(), v.real(), v.imag(), std::abs(v));
        }
    }
}

}  // namespace zelt
