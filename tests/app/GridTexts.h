#pragma once
// Reading a string grid's rows and columns in tests.
#include "platform/qt/StringGrid.h"

namespace zelt_test {

inline QStringList RowTexts(const platform::TStringGrid* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cell(c, row);
    return texts;
}

// Column col of the data rows (row 1 on).
inline QStringList ColumnTexts(const platform::TStringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cell(col, r);
    return texts;
}

}  // namespace zelt_test
