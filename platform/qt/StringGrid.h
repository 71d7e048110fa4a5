#pragma once
// A string grid with the old cell addressing: Cell(column, row), row 0 the fixed
// header row (it stays in view when the grid scrolls), column 0 a fixed column
// when the grid has one. Reading a cell outside the grid gives "", so a wrong
// count turns into a conversion error, never into a crash.
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace platform {

struct GridOptions {
    bool editing = false;           // cells can be edited
    bool tabs = false;              // Tab moves between cells
    bool alwaysShowEditor = false;  // the editor opens as soon as a cell is current
    bool columnSizing = false;      // the user can resize columns
    bool columnMoving = false;      // the user can drag a column (its cells move with it)
};

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    // fixedRows is 0 or 1 (the header row); fixedCols 0 or 1.
    TStringGrid(QWidget* parent, int colCount, int rowCount, int fixedCols = 1, int fixedRows = 1);

    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    // Rows including the header row.
    int RowCount() const { return rowCount() + fixedRows_; }
    // New rows are empty; rows beyond the count are dropped.
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }

    // The text at (column, row); "" outside the grid.
    QString Cell(int col, int row) const;
    // What the cell shows at its column's width: its text, or for a number too
    // wide for the column, the number with as many significant digits as fit
    // and its exponent kept ("9.51865144833312E-6" may show as "9.5186514E-6").
    // Cell() keeps the whole text, and so does the cell's tool tip.
    QString ShownText(int col, int row) const;
    // Writes a cell; outside the grid nothing happens.
    void SetCell(int col, int row, const QString& text);
    // Writes texts into a row from column 0 on.
    void SetRowTexts(int row, const QStringList& texts);

    // The current cell (the first non-fixed cell when none is chosen yet).
    int Row() const;
    int Col() const;
    void SetCurrent(int col, int row);

    // The width the columns have to share: the grid less its frame and, when
    // it is shown or always on, the vertical scroll bar.
    int ClientWidth() const;
    void SetDefaultColWidth(int width);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetColWidth(int col, int width);
    void SetDefaultRowHeight(int height);

    // Removes count rows starting at row first; the rows below move up.
    void DeleteRows(int first, int count);

    void SetOptions(const GridOptions& options);
    const GridOptions& Options() const { return options_; }

    // Puts a pending edit into its cell (before the grid is read).
    void CommitEdit();

private:
    friend class FixedCellDelegate;
    // What a cell `cellWidth` wide shows of text in font.
    QString FitToCell(const QString& text, int cellWidth, const QFont& font) const;
    void MoveColumn(int from, int to);
    void ApplyEditTriggers();

    int fixedCols_;
    int fixedRows_;
    int defaultColWidth_ = 64;
    GridOptions options_;
    QPointer<QWidget> editor_;
};

// A number text shortened to the most significant digits that `fits` accepts,
// in the general format (no trailing zeros; scientific notation keeps its
// exponent, and a fixed-notation number too long even without its decimals
// turns scientific); the text itself when it fits or is no number, the
// shortest form when nothing fits.
QString FitNumber(const QString& text, const std::function<bool(const QString&)>& fits);

}  // namespace platform
