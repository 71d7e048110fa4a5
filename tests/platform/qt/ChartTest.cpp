#include "platform/qt/Chart.h"
#include "support/AxisLabels.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineSeries>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::RangeFault;
using platform::TChart;
using zelt_test::AxisLabels;
using zelt_test::HangGuard;
using zelt_test::LabelFault;

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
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

// A chart as the program shows the phase: 60 points from -20 to 393, the
// left axis fixed from -50 to 400, the bottom one automatic; roomy enough
// for labels of thirteen digits. The case that uses it runs under the time
// limit until it goes.
struct PhaseChart {
    explicit PhaseChart(const char* name) : guard(name, zelt_test::kHangLimit), chart(nullptr), series(new QLineSeries) {
        chart.resize(600, 450);
        chart.show();
        chart.AddSeries(series);
        for (int i = 0; i < 60; ++i) series->append(120 + 132 * i, -20 + 7 * i);
        chart.SetRange(chart.LeftAxis(), -50, 400);
        chart.Refresh();
    }
    const HangGuard guard;
    TChart chart;
    QLineSeries* series;
};

// Every range returns at once. One that can be drawn is the axis's range with
// a few distinct tick labels, however wide or far out; one that cannot (ends
// not in order, a span beyond the doubles, ends too close for the ticks'
// numbers) is refused with its fault and the axis stays as it was. The step
// of the old range over the new span was once laid out tick by tick.
TEST(ChartTest, EveryFixedRangeIsDrawnWithFewTicksOrRefused) {
    struct Case {
        const char* name;
        double min, max;
        RangeFault fault;
    };
    const Case cases[] = {
        {"0 to 1e8", 0, 1e8, RangeFault::None},
        {"0 to 1.7e308", 0, 1.7e308, RangeFault::None},
        {"-1.7e308 to -1e308", -1.7e308, -1e308, RangeFault::None},
        {"1.7e308 to the largest double", 1.7e308, kLargest, RangeFault::None},
        {"the most negative double to -1.7e308", -kLargest, -1.7e308, RangeFault::None},
        {"the most negative double to 0", -kLargest, 0, RangeFault::None},
        {"0 to the largest double", 0, kLargest, RangeFault::None},
        {"-10 to 300", -10, 300, RangeFault::None},
        {"a span of 2e-11", 0, 2e-11, RangeFault::None},
        {"ends alike in ten digits", 1e300, 1e300 * (1 + 2e-11), RangeFault::None},
        {"-1.7e308 to 1.7e308", -1.7e308, 1.7e308, RangeFault::NotFinite},
        {"an infinite end", 0, kInf, RangeFault::NotFinite},
        {"a NaN end", std::nan(""), 1, RangeFault::NotFinite},
        {"minimum above maximum", 300, -10, RangeFault::NotAscending},
        {"equal ends", 5, 5, RangeFault::NotAscending},
        {"a denormal span", 0, 4.9e-324, RangeFault::TooNarrow},
        {"a span of 1e-12", 0, 1e-12, RangeFault::TooNarrow},
        {"1e300 to the next double", 1e300, std::nextafter(1e300, kInf), RangeFault::TooNarrow},
        {"ends alike in twelve digits", 1, 1 + 1e-12, RangeFault::TooNarrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseChart phase(c.name);
        TChart& chart = phase.chart;
        QValueAxis* axis = chart.LeftAxis();
        const QStringList before = AxisLabels(chart, axis);
        EXPECT_EQ(chart.SetRange(axis, c.min, c.max), c.fault);
        chart.Refresh();
        const bool drawn = c.fault == RangeFault::None;
        EXPECT_EQ(axis->min(), drawn ? c.min : -50);
        EXPECT_EQ(axis->max(), drawn ? c.max : 400);
        EXPECT_FALSE(chart.Automatic(axis));
        if (!drawn) {
            EXPECT_EQ(AxisLabels(chart, axis), before);
        }
        EXPECT_EQ(LabelFault(chart, axis), "");
        EXPECT_EQ(LabelFault(chart, chart.BottomAxis()), "");
    }
}

// An automatic axis spans its points, however far apart or close together,
// with a few distinct ticks: one value, values too close to tell apart and
// values about zero get a range around them; points spread wider than any
// axis can span leave the axis as it was.
TEST(ChartTest, AutomaticRangesSpanThePointsWithFewTicks) {
    struct Case {
        const char* name;
        std::vector<double> values;
        bool spanned;  // false: no axis can span them
    };
    const Case cases[] = {
        {"ordinary", {0.5, 3, 7.9}, true},
        {"one value", {5}, true},
        {"zeros", {0, 0}, true},
        {"moments of currents of 1e39 A", {120, 4e40}, true},
        {"the largest doubles", {1.7e308, kLargest}, true},
        {"the most negative doubles", {-kLargest, -1.7e308}, true},
        {"0 and 1.7e308", {0, 1.7e308}, true},
        {"the most negative double and 0", {-kLargest, 0}, true},
        {"a denormal apart", {0, 4.9e-324}, true},
        {"about zero", {1e-15, 3e-15}, true},
        {"1e300 and the next double", {1e300, std::nextafter(1e300, kInf)}, true},
        {"-1.7e308 and 1.7e308", {-1.7e308, 1.7e308}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseChart phase(c.name);
        TChart& chart = phase.chart;
        QValueAxis* axis = chart.LeftAxis();
        chart.SetAutomatic(axis, true);
        chart.Refresh();
        const double min0 = axis->min(), max0 = axis->max();
        phase.series->clear();
        for (std::size_t i = 0; i < c.values.size(); ++i) phase.series->append(double(i), c.values[i]);
        chart.Refresh();
        for (double v : c.values) {
            if (c.spanned) {
                EXPECT_LE(axis->min(), v);
                EXPECT_GE(axis->max(), v);
            }
        }
        if (!c.spanned) {
            EXPECT_EQ(axis->min(), min0);
            EXPECT_EQ(axis->max(), max0);
        }
        EXPECT_EQ(LabelFault(chart, axis), "");
        EXPECT_EQ(LabelFault(chart, chart.BottomAxis()), "");
    }
}

}  // namespace
