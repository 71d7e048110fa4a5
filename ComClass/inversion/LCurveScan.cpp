#include "ComClass/inversion/LCurveScan.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/common/FortranDiagnosticFile.h"
#include "ComClass/common/FortranFormat.h"
#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/Estimates.h"
#include "ComClass/inversion/NormalEquations.h"
#include "ComClass/inversion/Roughness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace zelt::inversion {

namespace {

using ConstMatrix = ColumnMajor<const double>;

// What tells the two scans apart.
struct ScanKind {
    int differenceOrder;  // 1: rows -1, +1; 2: rows 1, -2, 1
    const char* tableName;
    const char* header;
    bool writesOperatorFiles;  // "SIMPLEW.DAT" and "SIMPLEF.DAT" every pass
    bool tabulatesModelNorm;   // the |x|^2 columns
};

const ScanKind& KindOf(Roughness roughness) {
    static const ScanKind kSmoothest{
        2, "L2SMOOTH.txt",
        " RNORM    XSMTH   XMINLEN   GAMA, RNORM+GAMA*XNORM  log10(RNORM)  log10(XSMOOTH)  log10(XMINLEN) "
        "RNORM*XSM   RN*XLEN  R^2+X^2  RNORM*XNORM*(R^2+X^2)",
        false, true};
    static const ScanKind kFlattest{
        1, "L2SIMPLE.txt",
        " RNORM   XNORM   GAMA RNORM+GAMA*XNORM   log10(RNORM) log10(XNORM) RNORM*XNORM R^2+X^2 "
        "RNORM*XNORM*(R^2+X^2)",
        true, false};
    return roughness == Roughness::SecondDifference ? kSmoothest : kFlattest;
}

// The work storage of one call, allocated at entry.
struct ScanWork {
    ScanWork(const double* a, std::int32_t ndata, std::int32_t nunk, int differenceOrder)
        : decomposed(Elements(ndata, nunk)), u(Elements(ndata, ndata)), v(Elements(nunk, nunk)),
          rd(RoughnessGram(differenceOrder, nunk, nunk)), equations(a, ndata, nunk), x(static_cast<std::size_t>(nunk)),
          ycal(static_cast<std::size_t>(ndata)), dely(static_cast<std::size_t>(ndata)) {}

    std::vector<double> decomposed, u, v;  // the decomposition of A
    const std::vector<double> rd;          // D^T D, unweighted
    RegularisedNormalEquations equations;
    std::vector<double> x, ycal, dely;
};

// The norms of one pass.
struct PassNorms {
    double gama;
    double residual;   // |y - A x|^2
    double roughness;  // |D x|^2
    double length;     // |x|^2
};

double Square(double v) { return v * v; }

// One table row: its values and their count. The logarithms are taken without
// a guard: a zero norm (an exact fit, a model without roughness) gives
// infinite columns, which the table shows as such.
struct TableRow {
    std::array<double, 12> values;
    std::size_t count;
};

TableRow RowOf(const ScanKind& kind, const PassNorms& n) {
    const double objective = n.residual + n.gama * n.roughness;
    const double r = std::log10(std::sqrt(n.residual));
    const double x = std::log10(std::sqrt(n.roughness));
    const double logLogs = Square(std::log10(std::abs(r))) + Square(std::log10(std::abs(x)));
    const double weighted = objective * (r * r + x * x);
    if (kind.tabulatesModelNorm)
        return {{n.residual, n.roughness, n.length, n.gama, objective, r, x, std::log10(std::sqrt(n.length)),
                 n.roughness * n.residual, n.length * n.residual, logLogs, weighted},
                12};
    return {{n.residual, n.roughness, n.gama, objective, r, x, n.roughness * n.residual, logLogs, weighted}, 9};
}

const FortranFormat& RowFormat() {
    static const FortranFormat format("(1X,15(E12.5,2X))");
    return format;
}

void WriteOperator(const char* name, const std::vector<double>& rd, std::int32_t nunk) {
    static const FortranFormat format("(100F5.2,1X)");
    FortranDiagnosticFile(name).MatrixRows(format, rd.data(), static_cast<std::size_t>(nunk),
                                           static_cast<std::size_t>(nunk));
}

// The pass loop ends at the first halved value not above 100 s_k, and also
// when GAMA is no longer a positive finite number: a zero s_k is only reached
// by underflow.
bool ScanEnds(double gama, double smallest) { return gama <= 100.0 * smallest || !std::isfinite(gama) || gama <= 0.0; }

// The scan proper; GAMA is written when the scan ends (or its pass fails).
// Storage that cannot be allocated throws std::bad_alloc: at entry, before
// any file is opened.
void Scan(const ScanKind& kind, const double* a, const double* y, std::int32_t ndata, std::int32_t nunk, double& gama,
          std::int32_t& ierr) {
    ScanWork w(a, ndata, nunk, kind.differenceOrder);

    // The header is a single text record: written as it stands, with nothing
    // to copy (a copy that failed half-way would leave the record undefined).
    FortranDiagnosticFile table(kind.tableName);
    table.Line(kind.header);

    // The decomposition gives the range of the scan. Without it there is
    // none: a decomposition that failed (its storage, its sweeps, singular
    // values beyond the double range) leaves a diagonal that is no spectrum,
    // whose last value may be negative or zero, and a scan from it would only
    // halve GAMA into underflow. The call ends with IERR 1 and GAMA unchanged.
    std::copy(a, a + Elements(ndata, nunk), w.decomposed.begin());
    if (GetUav(w.u.data(), w.decomposed.data(), w.v.data(), ndata, nunk) != 0) {
        ierr = 1;
        return;
    }
    const ConstMatrix S(w.decomposed.data(), ndata);
    const int kmax = std::min(ndata, nunk);
    const double smax = S(1, 1);
    const double smin = S(kmax, kmax);
    {
        FortranDiagnosticFile singular("ASINGULAR.DAT");
        for (int k = 1; k <= kmax; ++k) singular.Record({S(k, k), S(k, k) / smax});
    }

    double g = smax / 10.0;
    for (;;) {
        if (kind.writesOperatorFiles) {
            WriteOperator("SIMPLEW.DAT", w.rd, nunk);
            WriteOperator("SIMPLEF.DAT", w.rd, nunk);
        }
        if (w.equations.Solve(w.rd.data(), g, y, w.x.data()) != 0) {
            gama = g;
            ierr = 1;
            return;
        }
        double sigma = 0.0;
        GetResidual(y, a, w.x.data(), w.ycal.data(), w.dely.data(), sigma, ndata, nunk);
        {
            FortranDiagnosticFile temp("temp.txt");
            for (int i = 0; i < ndata; ++i) temp.Record({y[i], w.ycal[i], w.dely[i]});
        }

        PassNorms norms{g, 0.0, 0.0, 0.0};
        for (int i = 0; i < ndata; ++i) norms.residual += w.dely[i] * w.dely[i];
        norms.roughness = SquaredRoughness(kind.differenceOrder, w.x.data(), nunk);
        for (int i = 0; i < nunk; ++i) norms.length += w.x[i] * w.x[i];
        const TableRow row = RowOf(kind, norms);
        table.FormattedValues(RowFormat(), row.values.data(), row.count);

        g /= 2.0;
        if (ScanEnds(g, smin)) break;
    }
    gama = g;
}

}  // namespace

void ScanRegularization(Roughness roughness, const double* a, const double* y, std::int32_t ndata, std::int32_t nunk,
                        double& gama, std::int32_t& ierr) {
    // Refused before any file is written: counts that cannot be used, and a
    // kernel or data holding NaN or an infinity.
    if (!ValidShapes({{ndata, nunk}, {ndata, ndata}, {nunk, nunk}}) || !AllFinite(a, Elements(ndata, nunk)) ||
        !AllFinite(y, static_cast<std::size_t>(ndata))) {
        ierr = 1;
        return;
    }
    try {
        Scan(KindOf(roughness), a, y, ndata, nunk, gama, ierr);
    } catch (const std::bad_alloc&) {
        ierr = 1;
    }
}

}  // namespace zelt::inversion

namespace {

void ScanAtBoundary(zelt::inversion::Roughness roughness, const double* A, const double* Y, const std::int32_t* NDATA,
                    const std::int32_t* NUNK, double* GAMA, std::int32_t* IERR) {
    zelt::RunAtBoundary([&] { zelt::inversion::ScanRegularization(roughness, A, Y, *NDATA, *NUNK, *GAMA, *IERR); });
}

}  // namespace

ZELT_EXPORT void OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD(const double* A, double*, const double* Y,
                                                                            const std::int32_t* NDATA,
                                                                            const std::int32_t* NUNK, const double*,
                                                                            double* GAMA, std::int32_t* IERR) {
    ScanAtBoundary(zelt::inversion::Roughness::SecondDifference, A, Y, NDATA, NUNK, GAMA, IERR);
}
ZELT_DECORATED(OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD, 32)

ZELT_EXPORT void OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD(const double* A, double*, const double* Y,
                                                                            const std::int32_t* NDATA,
                                                                            const std::int32_t* NUNK, const double*,
                                                                            double* GAMA, std::int32_t* IERR) {
    ScanAtBoundary(zelt::inversion::Roughness::FirstDifference, A, Y, NDATA, NUNK, GAMA, IERR);
}
ZELT_DECORATED(OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD, 32)
