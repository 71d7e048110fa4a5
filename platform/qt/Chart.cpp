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

void TChart::SetRange(QValueAxis* axis, double min, double max) {
    SetAutomatic(axis, false);
    axis->setRange(min, max);
    // A fixed range keeps its ends; the ticks fall on multiples of a round
    // step, about eight of them.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(RoundStep((max - min) / 8));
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
