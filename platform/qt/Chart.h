#pragma once
// A chart as the program's windows use it: a title, a bottom and a left value
// axis with titles, line and point series, a foot text drawn inside the chart
// (so a print or a copy carries it) that never takes more than a third of it,
// automatic or fixed axis ranges, printing on one page and copying as an image.
#include <QChartView>
#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <QValueAxis>
#include <QXYSeries>

#include <functional>
#include <memory>

namespace platform {

class FootItem;

// How the foot is laid out at the chart's present size.
struct FootLayout {
    int columns = 0;          // columns of entries side by side (1: one entry a line)
    int rows = 0;             // rows of entries
    int shown = 0;            // entries shown; a last line tells how many are left out
    double contentWidth = 0;  // the widest line, or the block of columns
    QRectF area;              // the foot's place in the chart
};

// Why a range cannot be drawn on an axis.
enum class RangeFault {
    None,
    NotAscending,  // the maximum is not larger than the minimum
    NotFinite,     // an end, or the span between them, is not a finite number
    TooNarrow,     // the span is too small for the chart to draw, or for the ticks' numbers to differ
};

class TChart : public QChartView {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent);

    QValueAxis* BottomAxis() const { return bottom_; }
    QValueAxis* LeftAxis() const { return left_; }

    // Attaches a series to the chart and to both axes.
    void AddSeries(QXYSeries* series);

    // An automatic axis spans the points of the visible series at every
    // Refresh; a fixed one keeps the range it was given. Both start automatic.
    void SetAutomatic(QValueAxis* axis, bool automatic);
    bool Automatic(const QValueAxis* axis) const;
    // Makes the axis fixed with this range, its ticks on multiples of a round
    // step, about eight of them. A range that cannot be drawn is refused with
    // its fault, and the axis stays as it was.
    RangeFault SetRange(QValueAxis* axis, double min, double max);

    // The foot text below the plot area: the heading lines, one a line and
    // centred, then the entries of a list (the layers of a model, say), one a
    // line as well as long as the foot takes no more than a third of the
    // chart's height. Beyond that the entries flow into columns side by side,
    // and when even those cannot hold them all, the foot ends with the line
    // `more`, its %1 the number of entries left out. The plot keeps two thirds
    // of the chart however long the list.
    void SetFoot(const QStringList& heading, const QStringList& entries = QStringList(),
                 const QString& more = QString());
    // The heading lines and the entries.
    QStringList Foot() const;
    FootLayout FootArrangement() const;

    // Fits the automatic axes to the points and repaints. Points too close
    // together to tell apart get a range around them; points spread wider
    // than any axis can span leave their axis as it was.
    void Refresh();

    // The chart drawn at its own size on a white background.
    QImage Picture();
    // Puts Picture() on the clipboard.
    void CopyToClipboard();
    // The whole chart on one page of the default printer, kept in proportion;
    // false when there is no printer or the printer refuses the page.
    bool Print();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceFoot();
    // The range of an automatic axis from the points of the visible series.
    void FitToData(QValueAxis* axis);
    // Sizes the chart to the view when it has not been laid out yet (a view
    // never shown), so that a picture of it is complete.
    void LayOut();

    QValueAxis* bottom_;
    QValueAxis* left_;
    bool bottomAutomatic_ = true;
    bool leftAutomatic_ = true;
    FootItem* foot_;
};

// Adds (x, y) to a series at the place that keeps its points in ascending x; a
// point goes after those with the same x.
void AddSorted(QXYSeries* series, double x, double y);

// What printing asks for: the default printer, or nullptr when there is none.
// Tests install a source that gives a file printer or none, so no test prints.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
// Installs the source; an empty one restores the system's default printer.
void SetPrinterSource(PrinterSource source);
// The printer the source gives now (nullptr when none).
std::unique_ptr<QPrinter> DefaultPrinter();

}  // namespace platform
