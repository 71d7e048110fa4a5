#include "platform/qt/StringGrid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace platform {

// Draws the fixed column like the header and gives it no editor; remembers the
// open editor so that a pending edit can be committed before the grid is read.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    explicit FixedCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() < grid_->fixedCols_) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        grid_->editor_ = editor;
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < grid_->fixedCols_) {
            option->backgroundBrush = grid_->palette().button();
            option->state &= ~QStyle::State_Selected;
        }
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(QWidget* parent, int colCount, int rowCount, int fixedCols, int fixedRows)
    : QTableWidget(parent), fixedCols_(std::clamp(fixedCols, 0, 1)), fixedRows_(std::clamp(fixedRows, 0, 1)) {
    setItemDelegate(new FixedCellDelegate(this));
    verticalHeader()->hide();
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
    setColumnCount(std::max(count, 0));
    for (int c = old; c < columnCount(); ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        setColumnWidth(c, defaultColWidth_);
    }
}

void TStringGrid::SetRowCount(int count) { setRowCount(std::max(count - fixedRows_, 0)); }

QString TStringGrid::Cell(int col, int row) const {
    if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return QString();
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
        setItem(row - fixedRows_, col, new QTableWidgetItem(text));
    }
}

void TStringGrid::SetRowTexts(int row, const QStringList& texts) {
    for (int c = 0; c < texts.size(); ++c) SetCell(c, row, texts[c]);
}

int TStringGrid::Row() const {
    int r = currentRow();
    return r < 0 ? fixedRows_ : r + fixedRows_;
}

int TStringGrid::Col() const {
    int c = currentColumn();
    return c < 0 ? fixedCols_ : c;
}

void TStringGrid::SetCurrent(int col, int row) { setCurrentCell(row - fixedRows_, col); }

void TStringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, width);
}

void TStringGrid::SetColWidth(int col, int width) { setColumnWidth(col, width); }

void TStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(height);
}

void TStringGrid::DeleteRows(int first, int count) {
    CommitEdit();
    for (int i = 0; i < count; ++i) {
        int r = first - fixedRows_;
        if (r < 0 || r >= rowCount()) break;
        removeRow(r);
    }
}

void TStringGrid::SetOptions(const GridOptions& options) {
    options_ = options;
    setTabKeyNavigation(options.tabs);
    horizontalHeader()->setSectionsMovable(options.columnMoving);
    horizontalHeader()->setSectionResizeMode(options.columnSizing ? QHeaderView::Interactive
                                                                  : QHeaderView::Fixed);
    ApplyEditTriggers();
}

void TStringGrid::ApplyEditTriggers() {
    if (!options_.editing) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    EditTriggers triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
    if (options_.alwaysShowEditor) triggers |= QAbstractItemView::CurrentChanged;
    setEditTriggers(triggers);
}

void TStringGrid::CommitEdit() {
    if (!editor_) return;
    QWidget* editor = editor_;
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
        header->moveSection(to, from);
    }
    if (from == to || from < fixedCols_ || to < fixedCols_) return;
    CommitEdit();
    std::vector<QStringList> columns(columnCount());
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < RowCount(); ++r) columns[c] << Cell(c, r);
    }
    QStringList moved = columns[from];
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, moved);
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < RowCount(); ++r) SetCell(c, r, columns[c][r]);
    }
}

}  // namespace platform
