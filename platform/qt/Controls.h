#pragma once
// Controls the forms are built of beyond Qt's own: radio groups with an item
// index, spinners bound to an edit box, a link label, and the enter and exit
// events of a control.
#include "platform/qt/Form.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace platform {

// A group box of radio buttons; ItemIndex is the chosen item (-1 for none).
// OnClick runs when the user chooses an item.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, QWidget* parent);
    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetColumns(int columns);
    int Columns() const { return columns_; }
    // The radio button of item i (nullptr outside).
    QAbstractButton* Button(int index) const;

    std::function<void()> OnClick;

private:
    void Arrange();

    QStringList items_;
    int columns_ = 1;
    QButtonGroup group_;
};

// An up-down spinner bound to an edit box, which shows its position. What the
// box shows is the count: Position() reads it from the box's text whenever it
// is asked, so a count typed and not yet applied (the box not left, the dialog
// closed with Enter or OK) is the one a command gets. Pressing an arrow steps
// from the box's count when it lies within Min..Max (else from the last
// position), writes the new position back and runs OnClick. Leaving the box
// with a count within Min..Max other than the last position makes it the
// position and runs OnTyped.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QWidget* parent, QLineEdit* associate, int min, int max, int position);

    // The count the box shows, whatever its range (the caller refuses a count
    // it cannot take); a text that is no integer raises the platform's
    // conversion error (platform::EConvertError).
    int Position() const;
    void SetPosition(int position);
    int Min() const { return min_; }
    int Max() const { return max_; }
    QLineEdit* Associate() const { return edit_; }

    // What the arrows do.
    void ClickUp() { Step(+1); }
    void ClickDown() { Step(-1); }

    std::function<void()> OnClick;
    std::function<void()> OnTyped;

private:
    void Step(int delta);
    // The box's count when it is an integer within Min..Max.
    bool TextPosition(int& value) const;
    void Place();

    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int min_, max_;
    int position_;  // the position last applied (by an arrow, by leaving the box, or set)
};

// A label drawn as a link (hand cursor, underlined, link colour); OnClick runs
// when it is clicked.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, QWidget* parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Runs handler (under Guard) when the user moves the focus into / out of
// control, within its window (not when another window takes the focus).
void OnEnter(QWidget* control, std::function<void()> handler);
void OnExit(QWidget* control, std::function<void()> handler);

// A label with the old design's colour and font settings.
void SetFontStyle(QWidget* widget, int pixelSize, bool bold = false, const QColor& color = QColor());

// Controls made at a designed place, with their component name as object name.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
TButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                   int modalResult = mrNone);
// A sunken frame that only decorates.
QFrame* NewBevel(QWidget* parent, const char* name, const QRect& geometry);

}  // namespace platform
