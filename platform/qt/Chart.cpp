#include "platform/qt/Chart.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinterInfo>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr int kSideMargin = 4;
constexpr int kFootGap = 4;

std::unique_ptr<QPrinter> SystemPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PrinterSource& CurrentPrinterSource() {
    static PrinterSource source;
    return source;
}

// The smallest and largest coordinate of the visible series' points along one
// direction; false when there are none.
bool DataRange(const QChart* chart, bool alongX, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (QAbstractSeries* s : chart->series()) {
        auto* series = qobject_cast<QXYSeries*>(s);
        if (!series || !series->isVisible()) continue;
        for (int i = 0; i < series->count(); ++i) {
            const double v = alongX ? series->at(i).x() : series->at(i).y();
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return lo <= hi;
}

// 1, 2 or 5 times a power of ten, the smallest such step not below `step`.
double RoundStep(double step) {
    if (!(step > 0) || !std::isfinite(step)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= step) return factor * power;
    }
    return 10 * power;
}

// Tick labels are written with printf's %g and as many significant digits as
// tell the ticks apart, at least %g's six.
constexpr int kMinLabelDigits = 6;
// Intervals between ticks, about: a fixed range's own ends need not fall on a
// tick, so it gets more of them; an automatic range ends on ticks.
constexpr int kFixedIntervals = 8;
constexpr int kAutomaticIntervals = 5;
// The chart component takes a span of 1e-12 or less, or two ends that agree
// to twelve significant digits, for a single value and lays nothing out. A
// range must be wider than both, with a margin; its ticks then need at most
// thirteen digits, which a double holds with room for the rounding of their
// sums.
constexpr double kNarrowestSpan = 1e-11;
constexpr double kNarrowestShare = 1e-11;

// Why [min, max] cannot be drawn on an axis, or None.
RangeFault Fault(double min, double max) {
    const double span = max - min;
    if (!std::isfinite(min) || !std::isfinite(max)) return RangeFault::NotFinite;
    if (!(min < max)) return RangeFault::NotAscending;
    if (!std::isfinite(span)) return RangeFault::NotFinite;
    if (span < kNarrowestSpan || span < kNarrowestShare * std::max(std::abs(min), std::abs(max))) {
        return RangeFault::TooNarrow;
    }
    return RangeFault::None;
}

// The significant digits that tell apart ticks `step` apart on [min, max]:
// from the first digit of the larger end down to the step's first.
int LabelDigits(double min, double max, double step) {
    const double magnitude = std::max(std::abs(min), std::abs(max));
    const int digits = int(std::floor(std::log10(magnitude))) - int(std::floor(std::log10(step))) + 1;
    return std::max(digits, kMinLabelDigits);
}

// The ticks of a range and the digits of their labels.
struct TickPlan {
    RangeFault fault = RangeFault::None;
    double step = 0;
    int ticks = 0;  // 0: on the multiples of the step; else this many, spread evenly from end to end
    int digits = kMinLabelDigits;
};

// Whether the chart component can place `ticks` ticks evenly over a span: it
// multiplies the span by the count of intervals before it divides.
bool EvenTicksFit(double span, int ticks) { return std::isfinite(span * (ticks - 1)); }

// Ticks on the multiples of a round step, about `intervals` intervals apart.
// The chart component starts them a step below the range; next to the most
// negative doubles that is no number, so there the ticks spread evenly from
// end to end instead, as many as fit.
TickPlan PlanTicks(double min, double max, int intervals) {
    TickPlan plan;
    plan.fault = Fault(min, max);
    if (plan.fault != RangeFault::None) return plan;
    const double span = max - min;
    plan.step = RoundStep(span / intervals);
    if (!std::isfinite(min - plan.step)) {
        plan.ticks = intervals + 1;
        while (plan.ticks > 2 && !EvenTicksFit(span, plan.ticks)) --plan.ticks;
        plan.step = span / (plan.ticks - 1);
    }
    plan.digits = LabelDigits(min, max, plan.step);
    return plan;
}

// Puts a planned range on the axis. While the range changes the axis counts
// its ticks, so that no state in between lays out the ticks of one range at
// the step of another (a step of 50 over a span of 1e308 is some 1e306 ticks).
void ApplyRange(QValueAxis* axis, double min, double max, const TickPlan& plan) {
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(std::max(plan.ticks, 2));
    axis->setLabelFormat(plan.digits == kMinLabelDigits ? QStringLiteral("%g")
                                                        : QStringLiteral("%.%1g").arg(plan.digits));
    axis->setRange(min, max);
    if (plan.ticks > 0) return;
    axis->setTickAnchor(0);
    axis->setTickInterval(plan.step);
    axis->setTickType(QValueAxis::TicksDynamic);
}

}  // namespace

// The foot: heading lines and entries drawn in red, laid out by Arrange for
// the room the chart gives it.
class FootItem : public QGraphicsItem {
public:
    explicit FootItem(QGraphicsItem* parent) : QGraphicsItem(parent) { font_.setPixelSize(12); }

    void SetTexts(const QStringList& heading, const QStringList& entries, const QString& more) {
        heading_ = heading;
        entries_ = entries;
        more_ = more.isEmpty() ? QStringLiteral("... and %1 more") : more;
    }
    QStringList Texts() const { return heading_ + entries_; }
    bool Empty() const { return heading_.isEmpty() && entries_.isEmpty(); }
    const FootLayout& Layout() const { return layout_; }

    // Lays the texts out `width` wide and at most `maxHeight` high (the
    // heading always shows, and so does one row of entries).
    void Arrange(double width, double maxHeight) {
        prepareGeometryChange();
        width_ = std::max(width, 0.0);
        const QFontMetricsF fm(font_);
        const double line = fm.lineSpacing();
        const int n = int(entries_.size());
        const int headingLines = int(heading_.size());
        layout_ = FootLayout();
        columnX_.clear();
        if (n == 0 || (headingLines + n) * line <= maxHeight) {
            // One a line, as long as the room allows.
            layout_.columns = n > 0 ? 1 : 0;
            layout_.rows = n;
            layout_.shown = n;
        } else {
            const int rowsRoom = std::max(1, int(std::floor(maxHeight / line)) - headingLines);
            for (int rows = 1; rows <= rowsRoom && layout_.shown == 0; ++rows) {
                if (BlockWidth(fm, rows, n) <= width_) {
                    layout_.rows = rows;
                    layout_.shown = n;
                }
            }
            if (layout_.shown == 0) {
                // Not all of them: one row goes to the line that counts the rest.
                const int rows = std::max(1, rowsRoom - 1);
                int columns = 1;
                while (columns * rows < n && BlockWidth(fm, rows, (columns + 1) * rows) <= width_) ++columns;
                layout_.rows = rows;
                layout_.shown = std::min(n, columns * rows);
            }
            layout_.columns = (layout_.shown + layout_.rows - 1) / layout_.rows;
            // Left edges of the columns, the block centred.
            double x = 0;
            for (int c = 0; c < layout_.columns; ++c) {
                columnX_.push_back(x);
                x += ColumnWidth(fm, c, layout_.rows, layout_.shown) + Gap(fm);
            }
            const double block = x - Gap(fm);
            for (double& left : columnX_) left += (width_ - block) / 2;
        }
        layout_.contentWidth = 0;
        for (const QString& text : heading_)
            layout_.contentWidth = std::max(layout_.contentWidth, fm.horizontalAdvance(text));
        if (layout_.shown < n) {
            layout_.contentWidth = std::max(layout_.contentWidth, fm.horizontalAdvance(more_.arg(n - layout_.shown)));
        }
        if (layout_.columns > 0) {
            layout_.contentWidth = std::max(layout_.contentWidth, BlockWidth(fm, layout_.rows, layout_.shown));
        }
        const int lines = headingLines + layout_.rows + (layout_.shown < n ? 1 : 0);
        height_ = lines * line;
        layout_.area = QRectF(pos(), QSizeF(width_, height_));
    }

    double Height() const { return height_; }
    void Moved() { layout_.area.moveTopLeft(pos()); }

    QRectF boundingRect() const override { return QRectF(0, 0, width_, height_); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->setFont(font_);
        painter->setPen(Qt::red);
        const QFontMetricsF fm(font_);
        const double line = fm.lineSpacing();
        double y = 0;
        auto centred = [&](const QString& text) {
            const QString shown = fm.elidedText(text, Qt::ElideRight, width_);
            painter->drawText(QRectF(0, y, width_, line), Qt::AlignHCenter | Qt::AlignTop, shown);
            y += line;
        };
        for (const QString& text : heading_) centred(text);
        if (layout_.columns <= 1) {
            for (int i = 0; i < layout_.shown; ++i) centred(entries_[i]);
        } else {
            for (int i = 0; i < layout_.shown; ++i) {
                const int c = i / layout_.rows, r = i % layout_.rows;
                painter->drawText(QPointF(columnX_[c], y + r * line + fm.ascent()), entries_[i]);
            }
            y += layout_.rows * line;
        }
        if (layout_.shown < entries_.size()) centred(more_.arg(entries_.size() - layout_.shown));
    }

private:
    double Gap(const QFontMetricsF& fm) const { return fm.horizontalAdvance(QStringLiteral("MM")); }

    // The widest of the entries in column c when `shown` entries fill `rows` rows column by column.
    double ColumnWidth(const QFontMetricsF& fm, int c, int rows, int shown) const {
        double w = 0;
        for (int i = c * rows; i < std::min((c + 1) * rows, shown); ++i)
            w = std::max(w, fm.horizontalAdvance(entries_[i]));
        return w;
    }

    // The width of the first `shown` entries (at most all) laid out in `rows` rows.
    double BlockWidth(const QFontMetricsF& fm, int rows, int shown) const {
        shown = std::min(shown, int(entries_.size()));
        const int columns = (shown + rows - 1) / rows;
        double w = 0;
        for (int c = 0; c < columns; ++c) w += ColumnWidth(fm, c, rows, shown);
        return w + Gap(fm) * (columns - 1);
    }

    QFont font_;
    QStringList heading_;
    QStringList entries_;
    QString more_;
    FootLayout layout_;
    std::vector<double> columnX_;
    double width_ = 0;
    double height_ = 0;
};

TChart::TChart(QWidget* parent) : QChartView(new QChart, parent) {
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->legend()->hide();
    // The chart's background fills the view; the margins lie inside it.
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setMargins(QMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin));
    bottom_ = new QValueAxis;
    left_ = new QValueAxis;
    for (QValueAxis* axis : {bottom_, left_}) axis->setLabelFormat("%g");
    c->addAxis(bottom_, Qt::AlignBottom);
    c->addAxis(left_, Qt::AlignLeft);
    foot_ = new FootItem(c);
    connect(c, &QChart::geometryChanged, this, [this] { PlaceFoot(); });
}

void TChart::AddSeries(QXYSeries* series) {
    chart()->addSeries(series);
    series->attachAxis(bottom_);
    series->attachAxis(left_);
}

void TChart::SetAutomatic(QValueAxis* axis, bool automatic) {
    (axis == bottom_ ? bottomAutomatic_ : leftAutomatic_) = automatic;
    if (automatic) axis->setTickType(QValueAxis::TicksFixed);
}

bool TChart::Automatic(const QValueAxis* axis) const { return axis == bottom_ ? bottomAutomatic_ : leftAutomatic_; }

RangeFault TChart::SetRange(QValueAxis* axis, double min, double max) {
    const TickPlan plan = PlanTicks(min, max, kFixedIntervals);
    if (plan.fault != RangeFault::None) return plan.fault;
    SetAutomatic(axis, false);
    // A fixed range keeps its ends.
    ApplyRange(axis, min, max, plan);
    return RangeFault::None;
}

void TChart::SetFoot(const QStringList& heading, const QStringList& entries, const QString& more) {
    foot_->SetTexts(heading, entries, more);
    foot_->setVisible(!foot_->Empty());
    PlaceFoot();
}

QStringList TChart::Foot() const { return foot_->Texts(); }

FootLayout TChart::FootArrangement() const { return foot_->Layout(); }

void TChart::PlaceFoot() {
    QChart* c = chart();
    const QRectF area = c->rect();
    // At most a third of the chart: the plot keeps the rest.
    foot_->Arrange(area.width() - 2 * kSideMargin, std::floor(area.height() / 3) - kFootGap);
    const double footHeight = foot_->Empty() ? 0.0 : foot_->Height() + kFootGap;
    const int bottomMargin = kSideMargin + int(std::ceil(footHeight));
    if (c->margins().bottom() != bottomMargin) {
        c->setMargins(QMargins(kSideMargin, kSideMargin, kSideMargin, bottomMargin));
    }
    foot_->setPos(area.left() + kSideMargin, area.bottom() - footHeight);
    foot_->Moved();
}

void TChart::FitToData(QValueAxis* axis) {
    double lo = 0, hi = 0;
    if (!DataRange(chart(), axis == bottom_, lo, hi)) return;
    TickPlan plan = PlanTicks(lo, hi, kAutomaticIntervals);
    if (plan.fault == RangeFault::NotAscending || plan.fault == RangeFault::TooNarrow) {
        // One value, or values too close to tell apart: a range around them,
        // a tenth of their size to each side (a unit when they are about
        // zero), within the largest doubles.
        const double centre = lo / 2 + hi / 2;
        const double largest = std::numeric_limits<double>::max();
        for (double pad : {std::abs(centre) * 0.1, 1.0}) {
            lo = std::max(centre - pad, -largest);
            hi = std::min(centre + pad, largest);
            plan = PlanTicks(lo, hi, kAutomaticIntervals);
            if (plan.fault == RangeFault::None) break;
        }
    }
    // Points spread wider than any axis can span: the axis stays as it was.
    if (plan.fault != RangeFault::None) return;
    if (plan.ticks == 0) {
        // The ends move out to the multiples of the step next to the points
        // and carry the end ticks, unless that leaves the doubles.
        double first = std::floor(lo / plan.step), last = std::ceil(hi / plan.step);
        // The quotients and products are rounded: the ends enclose the points,
        // and by less than a step.
        if (first * plan.step > lo) --first;
        if ((first + 1) * plan.step <= lo) ++first;
        if (last * plan.step < hi) ++last;
        if ((last - 1) * plan.step >= hi) --last;
        const double niceLo = first * plan.step, niceHi = last * plan.step;
        const int ticks = int(last - first) + 1;
        if (Fault(niceLo, niceHi) == RangeFault::None && EvenTicksFit(niceHi - niceLo, ticks)) {
            lo = niceLo;
            hi = niceHi;
            plan.ticks = ticks;
            plan.digits = LabelDigits(lo, hi, plan.step);
        }
    }
    ApplyRange(axis, lo, hi, plan);
}

void TChart::Refresh() {
    for (QValueAxis* axis : {bottom_, left_}) {
        if (Automatic(axis)) FitToData(axis);
    }
    PlaceFoot();
    viewport()->update();
}

void TChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    PlaceFoot();
}

void TChart::LayOut() {
    if (chart()->size() == QSizeF(viewport()->size())) return;
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

QImage TChart::Picture() {
    LayOut();
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter, QRectF(image.rect()), viewport()->rect());
    return image;
}

void TChart::CopyToClipboard() { QGuiApplication::clipboard()->setImage(Picture()); }

bool TChart::Print() {
    std::unique_ptr<QPrinter> printer = DefaultPrinter();
    if (!printer) return false;
    LayOut();
    QPainter painter;
    if (!painter.begin(printer.get())) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect page = painter.viewport();
    const QSize fitted = viewport()->size().scaled(page.size(), Qt::KeepAspectRatio);
    render(&painter, QRectF(page.topLeft(), fitted), viewport()->rect());
    return painter.end();
}

void AddSorted(QXYSeries* series, double x, double y) {
    // Binary search for the first point with a larger x.
    int lo = 0, hi = series->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x < series->at(mid).x()) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    if (lo == series->count()) {
        series->append(x, y);
    } else {
        series->insert(lo, QPointF(x, y));
    }
}

void SetPrinterSource(PrinterSource source) { CurrentPrinterSource() = std::move(source); }

std::unique_ptr<QPrinter> DefaultPrinter() {
    const PrinterSource& source = CurrentPrinterSource();
    return source ? source() : SystemPrinter();
}

}  // namespace platform
