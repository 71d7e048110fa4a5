/*
 * Implements the controls the forms are built of. A radio group numbers its buttons by item index
 * and lays them out down the columns of a grid. A spinner keeps the position it last applied
 * beside the count its edit box shows, and reads the box again on every arrow press and focus
 * exit. A link label reacts to a left-click release. Focus hooks are event filters owned by the
 * control they watch. User callbacks run under Guard; the helper functions put named controls at
 * fixed rectangles.
 */
#include "platform/qt/Controls.h"

#include "platform/core/Conversions.h"
#include "platform/qt/Form.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace platform {

TRadioGroup::TRadioGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    group_.setExclusive(true);
    // The layout takes the box as parent and so becomes its layout; Arrange casts layout() back to
    // this grid.
    new QGridLayout(this);
    // idClicked comes only from user clicks, not from setChecked, so SetItemIndex never runs
    // OnClick.
    connect(&group_, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick) Guard(OnClick);
    });
}

void TRadioGroup::SetItems(const QStringList& items) {
    // Old buttons leave the group before they are deleted, so the new ones can take ids from 0
    // again.
    for (QAbstractButton* b : group_.buttons()) {
        group_.removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Each button's id is its item index, so checkedId() is the item index, or -1 when none is
        // checked.
        group_.addButton(button, i);
    }
    Arrange();
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(columns, 1);
    Arrange();
}

void TRadioGroup::Arrange() {
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(0);
    int n = static_cast<int>(items_.size());
    // With 7 items in 3 columns, rows is 3 and item i goes to row i % 3, column i / 3; item 4
    // lands at row 1, column 1, so the items fill each column from top to bottom.
    int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) grid->addWidget(group_.button(i), i % std::max(rows, 1), i / std::max(rows, 1));
}

int TRadioGroup::ItemIndex() const { return group_.checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = group_.button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = group_.checkedButton()) {
        // An exclusive group will not uncheck its checked button, so exclusivity is turned off for
        // a moment to leave no item chosen.
        group_.setExclusive(false);
        checked->setChecked(false);
        group_.setExclusive(true);
    }
}

QAbstractButton* TRadioGroup::Button(int index) const { return group_.button(index); }

TUpDown::TUpDown(QWidget* parent, QLineEdit* associate, int min, int max, int position)
    : QWidget(parent), edit_(associate), min_(min), max_(max), position_(std::clamp(position, min, max)) {
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    up_->setAutoRepeat(true);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    connect(up_, &QToolButton::clicked, this, [this] { ClickUp(); });
    connect(down_, &QToolButton::clicked, this, [this] { ClickDown(); });
    edit_->setText(QString::number(position_));
    // A text that is not an integer, or lies outside min..max, leaves both position_ and the text
    // as they were.
    OnExit(edit_, [this] {
        int value = 0;
        if (TextPosition(value) && value != position_) {
            position_ = value;
            if (OnTyped) OnTyped();
        }
    });
    Place();
}

void TUpDown::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    edit_->setText(QString::number(position_));
}

int TUpDown::Position() const { return TextToInt(edit_->text().trimmed()); }

bool TUpDown::TextPosition(int& value) const {
    try {
        const int v = Position();
        if (v < min_ || v > max_) return false;
        value = v;
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

void TUpDown::Step(int delta) {
    // With position 5 and the box showing 9 in 0..10, Up gives 10; with the box showing text, Up
    // steps from 5 to 6 and overwrites that text.
    int value = position_;
    if (TextPosition(value)) position_ = value;
    // SetPosition clamps the result, so Up at the maximum keeps it there but still runs OnClick.
    SetPosition(position_ + delta);
    if (OnClick) Guard(OnClick);
}

void TUpDown::Place() {
    // Sits at the right edge of its edit box, the full height of it.
    QRect r = edit_->geometry();
    const int width = 17;
    // QRect::right() is left + width - 1, so +1 is the first column past the box.
    setGeometry(r.right() + 1, r.top(), width, r.height());
    up_->setGeometry(0, 0, width, r.height() / 2);
    // The lower button takes the odd pixel: a height of 21 gives 10 for up and 11 for down.
    down_->setGeometry(0, r.height() / 2, width, r.height() - r.height() / 2);
}

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Link));
    setPalette(p);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The release must fall inside the label, so pressing and dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
        Guard(OnClick);
    }
}

namespace {

// Watches one control's focus changes within its window.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* control, QEvent::Type type, std::function<void()> handler)
        : QObject(control), type_(type), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window taking the focus (a message box, a menu) is no exit.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Guard(handler_);
        }
        // The event is never swallowed, so the control still sees its own focus change.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

}  // namespace

void OnEnter(QWidget* control, std::function<void()> handler) {
    // Each call adds one more watcher, so every handler set on a control runs.
    new FocusWatcher(control, QEvent::FocusIn, std::move(handler));
}

void OnExit(QWidget* control, std::function<void()> handler) {
    new FocusWatcher(control, QEvent::FocusOut, std::move(handler));
}

void SetFontStyle(QWidget* widget, int pixelSize, bool bold, const QColor& color) {
    QFont f = widget->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    widget->setFont(f);
    // A default, invalid colour leaves the palette untouched.
    if (color.isValid()) {
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, color);
        widget->setPalette(p);
    }
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

TButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, int modalResult) {
    auto* button = new TButton(caption, parent, modalResult);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QFrame* NewBevel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(geometry);
    // The frame goes below its siblings so that it does not cover controls placed inside its
    // rectangle.
    bevel->lower();
    return bevel;
}

}  // namespace platform
