#include "platform/qt/Chart.h"

#include <QClipboard>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinterInfo>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace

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
    footItem_ = new QGraphicsTextItem(c);
    footItem_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    QFont footFont = footItem_->font();
    footFont.setPixelSize(12);
    footItem_->setFont(footFont);
    footItem_->setDefaultTextColor(Qt::red);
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

void TChart::SetRange(QValueAxis* axis, double min, double max) {
    SetAutomatic(axis, false);
    axis->setRange(min, max);
    // A fixed range keeps its ends; the ticks fall on multiples of a round
    // step, about eight of them.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(RoundStep((max - min) / 8));
}

void TChart::SetFoot(const QStringList& lines) {
    foot_ = lines;
    footItem_->setPlainText(lines.join(QLatin1Char('\n')));
    footItem_->setVisible(!lines.isEmpty());
    PlaceFoot();
}

void TChart::PlaceFoot() {
    QChart* c = chart();
    const QRectF area = c->rect();
    footItem_->setTextWidth(std::max(0.0, area.width() - 2 * kSideMargin));
    const double footHeight = foot_.isEmpty() ? 0.0 : footItem_->boundingRect().height() + kFootGap;
    const int bottomMargin = kSideMargin + int(std::ceil(footHeight));
    if (c->margins().bottom() != bottomMargin) {
        c->setMargins(QMargins(kSideMargin, kSideMargin, kSideMargin, bottomMargin));
    }
    footItem_->setPos(area.left() + kSideMargin, area.bottom() - footHeight);
}

void TChart::Refresh() {
    for (QValueAxis* axis : {bottom_, left_}) {
        if (!Automatic(axis)) continue;
        double lo = 0, hi = 0;
        if (!DataRange(chart(), axis == bottom_, lo, hi)) continue;
        if (lo == hi) {
            // One value: a range around it, so the point lies inside the plot.
            const double pad = lo == 0 ? 1.0 : std::abs(lo) * 0.1;
            lo -= pad;
            hi += pad;
        }
        axis->setRange(lo, hi);
        axis->applyNiceNumbers();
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
