#pragma once
// What an axis of a chart shows once the chart is laid out: the labels of its
// ticks as drawn, and a check that they are few, distinct and inside its range.
#include "platform/qt/Chart.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zelt_test {

// The tick labels of the chart's left or bottom axis, from the top or from
// the left, as laid out at the chart's size (the axis title left out).
inline QStringList AxisLabels(platform::TChart& chart, const QValueAxis* axis) {
    QCoreApplication::processEvents();  // the chart's layout follows its axes' labels
    chart.Picture();
    const QRectF plot = chart.chart()->plotArea();
    const bool left = axis == chart.LeftAxis();
    std::vector<std::pair<double, QString>> labels;
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        if (text->toPlainText() == axis->titleText()) continue;
        const QRectF r = text->sceneBoundingRect();
        if (left ? r.right() <= plot.left() + 1 : r.top() >= plot.bottom() - 1) {
            labels.emplace_back(left ? r.top() : r.left(), text->toPlainText());
        }
    }
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList texts;
    for (const auto& l : labels) texts << l.second;
    return texts;
}

// What is wrong with the axis's labels, or "" when there are 2 to `most` of
// them, each a different number inside the axis's range (to the rounding of
// its last digit).
inline std::string LabelFault(platform::TChart& chart, const QValueAxis* axis, int most = 12) {
    const QStringList labels = AxisLabels(chart, axis);
    const std::string shown = labels.join(" | ").toStdString();
    if (labels.size() < 2 || labels.size() > most) {
        return std::to_string(labels.size()) + " labels: " + shown;
    }
    QStringList distinct = labels;
    if (distinct.removeDuplicates() > 0) return "labels alike: " + shown;
    const double span = axis->max() - axis->min();
    for (const QString& label : labels) {
        bool number = false;
        const double v = label.toDouble(&number);
        if (!number || !(v >= axis->min() - 1e-6 * span && v <= axis->max() + 1e-6 * span)) {
            return "label " + label.toStdString() + " outside the range: " + shown;
        }
    }
    return "";
}

}  // namespace zelt_test
