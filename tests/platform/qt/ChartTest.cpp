#include "platform/qt/Chart.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace {

using platform::TChart;

const QStringList kHeading = {"Model Description", " Loop semidiameter is 50m", "Resist Layer has127 layers"};

QStringList Layers(int n) {
    QStringList lines;
    for (int i = 1; i <= n; ++i) lines << QString("%1 %2 %3").arg(i).arg(100000 / i).arg(i * 2.5);
    return lines;
}

// The foot of a chart shown at a size, laid out.
platform::FootLayout FootAt(TChart& chart, QSize size, int entries) {
    chart.resize(size);
    chart.show();
    chart.SetFoot(kHeading, Layers(entries), "... and %1 more layers");
    QCoreApplication::processEvents();
    return chart.FootArrangement();
}

// However long the list, the foot takes at most a third of the chart and
// nothing of it is wider than the chart; what it leaves out it counts.
TEST(ChartTest, FootNeverTakesMoreThanAThirdOfTheChart) {
    const QSize sizes[] = {{338, 327}, {600, 420}, {1000, 800}};
    for (QSize size : sizes) {
        int shownBefore = 0;
        for (int n : {0, 1, 4, 10, 20, 60, 127}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << ", " << n << " entries");
            TChart chart(nullptr);
            const platform::FootLayout foot = FootAt(chart, size, n);
            EXPECT_LE(foot.area.height(), size.height() / 3.0);
            EXPECT_LE(chart.chart()->margins().bottom(), size.height() / 3 + 4);
            EXPECT_LE(foot.contentWidth, foot.area.width());
            EXPECT_LE(foot.area.width(), size.width());
            EXPECT_LE(foot.shown, n);
            EXPECT_GE(foot.columns * foot.rows, foot.shown);
            // More room never shows fewer entries.
            if (n == 127) {
                EXPECT_GE(foot.shown, shownBefore);
                shownBefore = foot.shown;
            }
            // The plot keeps its room.
            EXPECT_GE(chart.chart()->plotArea().height(), size.height() / 3.0);
            EXPECT_EQ(chart.Foot().size(), kHeading.size() + n);
        }
    }
}

// A few entries stand one a line under the heading, as a short foot always
// did; a long list flows into columns and ends with the count of the rest.
TEST(ChartTest, ShortListOneALineLongListInColumns) {
    TChart chart(nullptr);
    platform::FootLayout foot = FootAt(chart, {338, 327}, 1);
    EXPECT_EQ(foot.columns, 1);
    EXPECT_EQ(foot.rows, 1);
    EXPECT_EQ(foot.shown, 1);

    foot = FootAt(chart, {338, 327}, 127);
    EXPECT_GT(foot.columns, 1);
    EXPECT_GT(foot.shown, 0);
    EXPECT_LT(foot.shown, 127);

    // Enough room: all of them, in columns.
    foot = FootAt(chart, {1600, 1200}, 127);
    EXPECT_EQ(foot.shown, 127);
    EXPECT_GT(foot.columns, 1);

    chart.SetFoot({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart.Foot().isEmpty());
    EXPECT_EQ(chart.chart()->margins().bottom(), 4);
}

}  // namespace
