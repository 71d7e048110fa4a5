/*
 * A QTableWidget addressed in the old (column, row) way, where row 0 is the horizontal header when
 * the grid has a fixed row, so each data row is shifted by fixedRows_. Its delegate gives the
 * fixed column no editor and paints it like a button, records the open editor so CommitEdit can
 * flush it, and shortens numbers too wide for their cells through FitToCell, with a tooltip
 * holding the whole text. Column drags in the header are undone and replaced by moving the cell
 * texts. FitNumber retries a number with fewer significant digits in the general format until it
 * fits.
 */
#include "platform/qt/StringGrid.h"

#include "platform/core/Conversions.h"
#include "platform/qt/Texts.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

// Draws the fixed column like the header and gives it no editor; remembers the
// open editor so that a pending edit can be committed before the grid is read.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    explicit FixedCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The fixed column gets no editor, so its cells cannot be edited.
        if (index.column() < grid_->fixedCols_) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Remembered so CommitEdit can flush it; each new editor replaces the last one.
        grid_->editor_ = editor;
        return editor;
    }

    // The whole text of a cell whose number is shown shortened.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() == QEvent::ToolTip) {
            const QString whole = index.data(Qt::DisplayRole).toString();
            // ShownText takes grid rows, so the view's row is shifted by fixedRows_; the tip shows
            // only when the text was shortened.
            if (grid_->ShownText(index.column(), index.row() + grid_->fixedRows_) != whole) {
                QToolTip::showText(event->globalPos(), whole, view);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < grid_->fixedCols_) {
            option->backgroundBrush = grid_->palette().button();
            // The fixed column never shows as selected.
            option->state &= ~QStyle::State_Selected;
        }
        // Painting: a number too wide for its cell keeps its size (exponent)
        // and loses digits, rather than being cut off.
        if (option->rect.width() > 0) option->text = grid_->FitToCell(option->text, option->rect.width(), option->font);
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(QWidget* parent, int colCount, int rowCount, int fixedCols, int fixedRows)
    : QTableWidget(parent), fixedCols_(std::clamp(fixedCols, 0, 1)), fixedRows_(std::clamp(fixedRows, 0, 1)) {
    setItemDelegate(new FixedCellDelegate(this));
    verticalHeader()->hide();
    // The header stands in for the fixed row, so it is hidden when there is none.
    horizontalHeader()->setVisible(fixedRows_ == 1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setMinimumSectionSize(8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    SetColCount(colCount);
    SetRowCount(rowCount);
    SetDefaultColWidth(defaultColWidth_);
    SetDefaultRowHeight(24);
    SetOptions(options_);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) { MoveColumn(oldVisual, newVisual); });
}

void TStringGrid::SetColCount(int count) {
    int old = columnCount();
    // Negative counts become 0.
    setColumnCount(std::max(count, 0));
    for (int c = old; c < columnCount(); ++c) {
        // New columns get an empty header item and the default width.
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        setColumnWidth(c, defaultColWidth_);
    }
}

// The count includes the fixed row: SetRowCount(5) with one fixed row gives 4 table rows.
void TStringGrid::SetRowCount(int count) { setRowCount(std::max(count - fixedRows_, 0)); }

QString TStringGrid::Cell(int col, int row) const {
    // Out-of-range coordinates give an empty text rather than failing.
    if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return QString();
    // Rows below fixedRows_ are read from the header item of the column.
    const QTableWidgetItem* it = row < fixedRows_ ? horizontalHeaderItem(col) : item(row - fixedRows_, col);
    return it ? it->text() : QString();
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return;
    if (row < fixedRows_) {
        setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    QTableWidgetItem* it = item(row - fixedRows_, col);
    if (it) {
        it->setText(text);
    } else {
        // A cell without an item gets one the first time it is written.
        setItem(row - fixedRows_, col, new QTableWidgetItem(text));
    }
}

void TStringGrid::SetRowTexts(int row, const QStringList& texts) {
    // Starts at column 0; texts past the last column are dropped by SetCell.
    for (int c = 0; c < texts.size(); ++c) SetCell(c, row, texts[c]);
}

QString TStringGrid::ShownText(int col, int row) const {
    const QString text = Cell(col, row);
    // The header row and out-of-range columns are returned whole.
    if (row < fixedRows_ || col < 0 || col >= columnCount()) return text;
    // The grid line takes a pixel of the column.
    return FitToCell(text, columnWidth(col) - (showGrid() ? 1 : 0), font());
}

QString TStringGrid::FitToCell(const QString& text, int cellWidth, const QFont& font) const {
    // The item view leaves a text margin on either side and cuts a text whose
    // natural (fractional) width exceeds the rest.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a metric of 2 the margin is 3, so a 64-pixel cell leaves 58 pixels for the text.
    const qreal room = cellWidth - 2 * margin;
    const QFontMetricsF fm(font);
    return FitNumber(text, [&](const QString& t) { return fm.horizontalAdvance(t) <= room; });
}

int TStringGrid::ClientWidth() const {
    int width = contentsRect().width();
    const bool scrollBar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                           (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && verticalScrollBar()->isVisible());
    if (scrollBar) width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return width;
}

int TStringGrid::Row() const {
    int r = currentRow();
    // With no current cell, the first data row (fixedRows_) is reported.
    return r < 0 ? fixedRows_ : r + fixedRows_;
}

int TStringGrid::Col() const {
    int c = currentColumn();
    // With no current cell, the first column after the fixed one is reported.
    return c < 0 ? fixedCols_ : c;
}

// Takes grid coordinates; the fixed row is subtracted to address the table.
void TStringGrid::SetCurrent(int col, int row) { setCurrentCell(row - fixedRows_, col); }

void TStringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    horizontalHeader()->setDefaultSectionSize(width);
    // Resets every existing column, replacing widths set earlier with SetColWidth.
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, width);
}

void TStringGrid::SetColWidth(int col, int width) { setColumnWidth(col, width); }

void TStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header, standing in for the fixed row, is as high as every other row.
    horizontalHeader()->setFixedHeight(height);
}

void TStringGrid::DeleteRows(int first, int count) {
    // Committed first, so an open editor does not write into a row that has shifted.
    CommitEdit();
    for (int i = 0; i < count; ++i) {
        // The same index each time, since each removal moves the next row up: DeleteRows(2, 3)
        // with one fixed row removes table row 1 three times, stopping early at the end.
        int r = first - fixedRows_;
        if (r < 0 || r >= rowCount()) break;
        removeRow(r);
    }
}

void TStringGrid::SetOptions(const GridOptions& options) {
    options_ = options;
    setTabKeyNavigation(options.tabs);
    horizontalHeader()->setSectionsMovable(options.columnMoving);
    horizontalHeader()->setSectionResizeMode(options.columnSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    ApplyEditTriggers();
}

void TStringGrid::ApplyEditTriggers() {
    if (!options_.editing) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    EditTriggers triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
    // CurrentChanged opens an editor on every move to another cell.
    if (options_.alwaysShowEditor) triggers |= QAbstractItemView::CurrentChanged;
    setEditTriggers(triggers);
}

void TStringGrid::CommitEdit() {
    if (!editor_) return;
    QWidget* editor = editor_;
    // Cleared before flushing, so a call that reaches CommitEdit again from commitData or
    // closeEditor finds nothing to do.
    editor_ = nullptr;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::MoveColumn(int from, int to) {
    // The header only shows the move; put it back and move the cells instead,
    // so that Cell(column, row) addresses what the user sees. Fixed columns stay.
    QHeaderView* header = horizontalHeader();
    {
        QSignalBlocker block(header);
        // Signals are blocked so that moving the section back does not come into MoveColumn again.
        header->moveSection(to, from);
    }
    // A move involving the fixed column is only undone.
    if (from == to || from < fixedCols_ || to < fixedCols_) return;
    CommitEdit();
    std::vector<QStringList> columns(columnCount());
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < RowCount(); ++r) columns[c] << Cell(c, r);
    }
    // With 4 columns, moving from 1 to 3 gives the order 0, 2, 3, 1.
    QStringList moved = columns[from];
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, moved);
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < RowCount(); ++r) SetCell(c, r, columns[c][r]);
    }
}

}  // namespace platform

namespace platform {
namespace {

// v in the general format with `digits` significant digits: fixed notation
// when `fixed`, else scientific with the exponent as the general format writes
// it (E, a minus sign only, no leading zeros).
QString GeneralText(double v, int digits, bool fixed) {
    std::string t;
    if (fixed) {
        // lead counts the digits before the point: 123.4 gives 3, 0.05 gives -1.
        const int lead = v == 0 ? 1 : int(std::floor(std::log10(std::abs(v)))) + 1;
        // Decimals are the digits left after lead: 123.456 with 4 digits gives "123.5".
        t = CFormat("%.*f", std::max(digits - lead, 0), v);
        if (t.find('.') != std::string::npos) {
            // Trailing zeros and a bare point go only when there is a point, so "2.50" becomes
            // "2.5" and "3.0" becomes "3", while "100" keeps its zeros.
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.') t.pop_back();
        }
        // A small negative value rounded to no decimals can print as "-0".
        if (t == "-0") t = "0";
        return QString::fromStdString(t);
    }
    // 12345.678 with 3 digits prints "1.23E+04", which becomes mantissa "1.23" and exponent 4,
    // giving "1.23E4".
    t = CFormat("%.*E", digits - 1, v);
    const std::size_t e = t.find('E');
    std::string mantissa = t.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    const int exponent = std::stoi(t.substr(e + 1));
    return QString::fromStdString(mantissa + "E" + std::to_string(exponent));
}

}  // namespace

QString FitNumber(const QString& text, const std::function<bool(const QString&)>& fits) {
    // Text that fits is returned unchanged, whether or not it is a number.
    if (fits(text)) return text;
    double v = 0;
    try {
        // Text that does not convert is returned whole and left for the view to cut.
        v = TextToFloat(text);
    } catch (const EConvertError&) {
        return text;
    }
    // Fixed notation as long as the digits before the point are all kept.
    const bool scientific = text.contains(QLatin1Char('E'), Qt::CaseInsensitive);
    const int lead = v == 0 ? 1 : int(std::floor(std::log10(std::abs(v)))) + 1;
    QString shortest = text;
    for (int digits = 15; digits >= 1; --digits) {
        // Fixed notation only while every digit before the point survives: 123456.789 at 5 digits
        // becomes "1.2346E5".
        const bool fixed = !scientific && digits >= lead;
        const QString candidate = GeneralText(v, digits, fixed);
        // A candidate is taken only when it is shorter than the text; the one-digit form is always
        // taken as the last resort.
        if (candidate.size() >= text.size() && digits > 1) continue;
        shortest = candidate;
        if (fits(candidate)) return candidate;
    }
    // When nothing fits, the last candidate taken is returned, and the view may still cut it.
    return shortest;
}

}  // namespace platform
