#include "ComClass/inversion/SmoothDumps.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/FortranDiagnosticFile.h"
#include "ComClass/common/FortranFormat.h"
#include "ComClass/inversion/Resolution.h"

#include <algorithm>
#include <vector>

// The dumps are diagnostics: whatever goes wrong in forming them (storage
// above all) leaves the rest of their files out, never the solve.
namespace zelt::inversion {

namespace {

// Matrix rows of the dumps: one blank, then fixed-point fields of seven
// characters with three decimals, each followed by a blank, up to 100 a line;
// a longer row goes on over further lines without the leading blank.
const FortranFormat& F73() {
    static const FortranFormat format("(1X,100(F7.3,1X))");
    return format;
}

void WriteRows(const char* name, const double* m, std::int32_t rows, std::int32_t cols) {
    FortranDiagnosticFile(name).MatrixRows(F73(), m, static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
}

}  // namespace

void WriteSmoothRawKernel(const double* a, std::int32_t ndata, std::int32_t nunk) noexcept {
    RunAtBoundary([&] { WriteRows("A-RAW.DAT", a, ndata, nunk); });
}

void WriteSmoothDecomposition(const double* ad, const double* u, const double* v, std::int32_t ndata, std::int32_t nk,
                              double gama) noexcept {
    RunAtBoundary([&] {
        const ColumnMajor<const double> S(ad, ndata);
        const int kmax = std::min(ndata, nk);
        {
            FortranDiagnosticFile singular("SINGULAR.DAT");
            for (int k = 1; k <= kmax; ++k) singular.Record({S(k, k), S(k, k) / S(1, 1)});
        }
        // One resolution row at a time, sized for this call.
        std::vector<double> row(static_cast<std::size_t>(std::max(ndata, nk)));
        {
            // The spread of a data row is its diagonal element.
            FortranDiagnosticFile spread("SPREADD.DAT");
            FortranDiagnosticFile matrix("DataResM.DAT");
            for (int i = ndata; i >= 1 && matrix.IsOpen(); --i) {
                DataResolutionRow(ad, u, ndata, nk, gama, i, row.data());
                matrix.FormattedValues(F73(), row.data(), static_cast<std::size_t>(ndata));
                spread.Record({i, row[i - 1], row[i - 1]});
            }
        }
        {
            // The spread of a model row: the squares of its elements off the
            // diagonal, and the diagonal element.
            FortranDiagnosticFile spread("SPREADMD.dat");
            FortranDiagnosticFile matrix("ModelResM.DAT");
            for (int i = nk; i >= 1 && matrix.IsOpen(); --i) {
                ModelResolutionRow(ad, v, ndata, nk, gama, i, row.data());
                matrix.FormattedValues(F73(), row.data(), static_cast<std::size_t>(nk));
                double offDiagonal = 0.0;
                for (int j = 1; j <= nk; ++j)
                    if (j != i) offDiagonal += row[j - 1] * row[j - 1];
                spread.Record({i, offDiagonal, row[i - 1]});
            }
        }
        WriteRows("A-SVD.DAT", ad, ndata, nk);
        WriteRows("U-SVD.DAT", u, ndata, ndata);
        WriteRows("V-SVD.DAT", v, nk, nk);
    });
}

void WriteSmoothPass(const double* y, const double* ycal, const double* dely, std::int32_t ndata, const double* model,
                     std::int32_t nk) noexcept {
    RunAtBoundary([&] {
        FortranDiagnosticFile temp("temp.txt");
        temp.Line("  Y    Y_FORM_X   Del_Y");
        for (int i = 0; i < ndata; ++i) temp.Record({y[i], ycal[i], dely[i]});
        for (int i = 1; i <= nk; ++i) temp.Record({i, model[i - 1]});
    });
}

void WriteSmoothResult(const double* x, std::int32_t nunk) noexcept {
    RunAtBoundary([&] {
        FortranDiagnosticFile result("X_OUT_IN_DLL.txt");
        for (int i = 1; i <= nunk; ++i) result.Record({i, x[i - 1]});
    });
}

}  // namespace zelt::inversion
