#include "platform/qt/StringGrid.h"

#include "platform/core/Conversions.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>

namespace {

using platform::TStringGrid;

// Fills every data row r with "r<col><row>" texts and a number in column 0.
void FillRows(TStringGrid& grid) {
    for (int r = 1; r < grid.RowCount(); ++r) {
        grid.SetCell(0, r, QString::number(r));
        for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, r, QString("c%1r%2").arg(c).arg(r));
    }
}

QStringList Column(const TStringGrid& grid, int col) {
    QStringList texts;
    for (int r = 0; r < grid.RowCount(); ++r) texts << grid.Cell(col, r);
    return texts;
}

TEST(StringGridTest, CellsAreAddressedColumnFirstAndReadEmptyOutside) {
    TStringGrid grid(nullptr, 3, 4);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 4);
    grid.SetRowTexts(0, {"LN", "R", "H"});
    grid.SetCell(2, 1, "x");
    EXPECT_EQ(grid.Cell(2, 1), "x");
    EXPECT_EQ(grid.Cell(1, 2), "");
    // The header row is the grid's fixed header.
    EXPECT_EQ(grid.Cell(1, 0), "R");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "R");
    EXPECT_EQ(grid.item(0, 2)->text(), "x");

    struct Case {
        int col, row;
    };
    for (Case c : {Case{-1, 1}, Case{3, 1}, Case{1, -1}, Case{1, 4}, Case{100, 100}}) {
        EXPECT_EQ(grid.Cell(c.col, c.row), "") << c.col << "," << c.row;
        grid.SetCell(c.col, c.row, "ignored");
    }
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColCount(), 3);
}

TEST(StringGridTest, RowCountGrowsWithEmptyRowsAndShrinksFromTheEnd) {
    TStringGrid grid(nullptr, 3, 4);
    FillRows(grid);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Cell(1, 3), "c1r3");
    EXPECT_EQ(grid.Cell(1, 4), "");
    EXPECT_EQ(grid.Cell(2, 5), "");
    grid.SetRowCount(2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 1), "c1r1");
    EXPECT_EQ(grid.Cell(1, 2), "");
}

TEST(StringGridTest, DeletedRowsCloseUp) {
    TStringGrid grid(nullptr, 3, 11);
    FillRows(grid);
    grid.DeleteRows(2, 3);
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_EQ(Column(grid, 1), (QStringList{"", "c1r1", "c1r5", "c1r6", "c1r7", "c1r8", "c1r9", "c1r10"}));
    // Deleting past the end stops at the last row.
    grid.DeleteRows(6, 5);
    EXPECT_EQ(grid.RowCount(), 6);
}

TEST(StringGridTest, CurrentCellStartsAtTheFirstDataCell) {
    TStringGrid grid(nullptr, 3, 5);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    grid.SetCurrent(2, 3);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
}

TEST(StringGridTest, FixedColumnHasNoEditor) {
    struct Case {
        int fixedCols;
        bool firstColumnEditable;
    };
    for (Case c : {Case{1, false}, Case{0, true}}) {
        TStringGrid grid(nullptr, 3, 3, c.fixedCols, 1);
        grid.SetOptions({true, true, true, false, false});
        QStyleOptionViewItem option;
        QWidget* first = grid.itemDelegate()->createEditor(grid.viewport(), option, grid.model()->index(0, 0));
        QWidget* second = grid.itemDelegate()->createEditor(grid.viewport(), option, grid.model()->index(0, 1));
        EXPECT_EQ(first != nullptr, c.firstColumnEditable);
        EXPECT_NE(second, nullptr);
        delete first;
        delete second;
    }
}

TEST(StringGridTest, DraggedColumnTakesItsCellsAlong) {
    TStringGrid grid(nullptr, 4, 3);
    grid.SetOptions({true, true, false, false, true});
    grid.SetRowTexts(0, {"", "A", "B", "C"});
    FillRows(grid);
    grid.horizontalHeader()->moveSection(1, 3);
    EXPECT_EQ(Column(grid, 1), (QStringList{"B", "c2r1", "c2r2"}));
    EXPECT_EQ(Column(grid, 3), (QStringList{"A", "c1r1", "c1r2"}));
    // The view shows the cells in their own order again.
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(1), 1);
    // The fixed column does not move.
    grid.horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(Column(grid, 0), (QStringList{"", "1", "2"}));
}

// A number too wide for its cell loses digits, never its exponent: the most
// significant digits that fit, rounded, in the general format.
TEST(StringGridTest, NumberTooWideKeepsItsExponent) {
    struct Case {
        const char* text;
        int room;  // characters that fit
        const char* shown;
    };
    const Case cases[] = {
        {"9.51865144833312E-6", 30, "9.51865144833312E-6"},
        {"9.51865144833312E-6", 12, "9.5186514E-6"},
        {"-1.23456789012345E-10", 10, "-1.235E-10"},
        {"9.99999999999E-6", 6, "1E-5"},
        {"123.456789012345", 7, "123.457"},
        {"0.000123456789", 8, "0.000123"},
        {"123456789012345", 8, "1.235E14"},
        {"9.51865144833312E-6", 2, "1E-5"},  // nothing fits: the shortest
        {"abc", 2, "abc"},                   // no number: left to the view
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const QString shown = platform::FitNumber(c.text, [&](const QString& t) { return t.size() <= c.room; });
        EXPECT_EQ(shown, c.shown) << c.text << " in " << c.room;
    }
}

// What a grid shows of a number at its column's width, as its delegate draws it.
TEST(StringGridTest, ShownTextFitsTheColumn) {
    TStringGrid grid(nullptr, 3, 3, 0, 1);
    grid.SetColWidth(1, 70);
    grid.SetColWidth(2, 400);
    grid.SetRowTexts(1, {"1", "-9.51865144833312E-6", "-9.51865144833312E-6"});
    const QString narrow = grid.ShownText(1, 1);
    EXPECT_TRUE(narrow.endsWith("E-6")) << narrow.toStdString();
    EXPECT_LE(grid.fontMetrics().horizontalAdvance(narrow), 70);
    EXPECT_NEAR(platform::StrToFloat(narrow.toStdString()), -9.51865144833312E-6, 1e-2 * 9.52e-6);
    EXPECT_EQ(grid.ShownText(2, 1), "-9.51865144833312E-6");
    EXPECT_EQ(grid.Cell(1, 1), "-9.51865144833312E-6");
}

// The columns' share of the width: within the frame and beside a scroll bar
// that is always on.
TEST(StringGridTest, ClientWidthLeavesOutFrameAndScrollBar) {
    TStringGrid grid(nullptr, 4, 30);
    grid.resize(242, 180);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid.SetDefaultColWidth(grid.ClientWidth() / 4);
    grid.show();
    QCoreApplication::processEvents();
    EXPECT_LE(4 * grid.DefaultColWidth(), grid.viewport()->width());
    EXPECT_GT(5 * grid.DefaultColWidth(), grid.viewport()->width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
}

}  // namespace
