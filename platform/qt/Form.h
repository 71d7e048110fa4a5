#pragma once
// The form base of every window of the program: a QDialog with the old modal
// results (a button with a modal result closes the form with it), the OnCreate,
// OnShow and OnClose handlers, and a hook through which tests drive a modal form
// without a real modal loop.
#include "platform/qt/Texts.h"

#include <QDialog>
#include <QPushButton>

#include <functional>
#include <string>

namespace platform {

// Modal results; ShowModal returns one of them.
enum ModalResultCode : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// Runs an event handler so that no exception crosses Qt's event loop: a
// std::exception is shown in the exception box with its message, anything else
// as an exception with an empty message. The program goes on.
void Guard(const std::function<void()>& handler);

// A slot for connect() that runs handler under Guard, whatever the signal's arguments.
template <class Handler>
auto Guarded(Handler handler) {
    return [handler](auto&&...) { Guard(handler); };
}

enum class BorderStyle {
    Dialog,      // fixed size, system menu only
    Single,      // fixed size, the border icons chosen
    Sizeable,    // resizable window
    ToolWindow,  // fixed size, small caption
};

enum class FormPosition {
    Designed,       // where the window system puts it
    ScreenCenter,   // centred on the screen
    DesktopCenter,  // centred on the desktop (the primary screen here)
};

class TForm : public QDialog {
    Q_OBJECT
public:
    // owner: the window that owns (and deletes) the form; nullptr for none.
    explicit TForm(QWidget* owner);
    ~TForm() override;

    // Shows the form modally and returns its modal result: OnShow, the modal
    // loop (or the test driver), OnClose. Closing with the window's close box
    // gives mrCancel.
    int ShowModal();
    // Shows the form without a modal loop.
    void Show();
    // Shows the form without a modal loop with its frame's top-left corner at
    // frameTopLeft. It is placed before it shows, so the window system puts
    // the frame there; moved once shown, a window can land off by its title
    // bar, its frame not being known at once.
    void ShowAt(const QPoint& frameTopLeft);
    // Closes the form: a modal form with mrCancel unless a result is set.
    void Close();

    int ModalResult() const { return modalResult_; }
    // A result other than mrNone closes a modally shown form with it.
    void SetModalResult(int result);
    // True while the form is shown modally (by exec() or by the test driver).
    bool InModalLoop() const { return inModal_; }

    // What the focus leaving the control that has it in this form does, run
    // when `pressed` is pressed without taking the focus (Enter on the default
    // button, a script): the control's exit check runs first, as it does when
    // the button is clicked with the mouse. False when the check refused what
    // was typed (it showed a message or an error): the press then goes no
    // further and the dialog stays open with the box as the check left it.
    bool ExitFocusedControl(const QWidget* pressed);

    // Window settings as the designs give them.
    void SetClientSize(int width, int height);
    void SetBorderStyle(BorderStyle style, bool minimizeButton = false, bool systemMenu = true);
    void SetPosition(FormPosition position) { position_ = position; }
    void SetStayOnTop(bool onTop);

    // Event handlers; every one runs under Guard.
    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void()> OnClose;

protected:
    // Derived constructors call this last, once their controls exist: runs OnCreate.
    void Created();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    void done(int result) override;

private:
    void FireShow();
    void PlaceOnScreen();
    void ApplySize();

    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool driven_ = false;
    bool showFired_ = false;
    FormPosition position_ = FormPosition::Designed;
    QSize clientSize_;
    bool sizeable_ = false;
};

// Kinds of buttons with a glyph, as the old bitmap buttons had them.
enum class ButtonKind { Custom, OK, Cancel, Abort, Close };

// A push button that may carry a modal result: pressing it first lets the box
// that has the focus run its exit check (see TForm::ExitFocusedControl), then
// runs OnClick, then gives its form the modal result (when not mrNone). A
// Close button closes its form.
class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(const QString& caption, QWidget* parent, int modalResult = mrNone);
    // Sets the glyph, the modal result and the caption (when caption is empty, the kind's).
    void SetKind(ButtonKind kind, const QString& caption = QString());

    int ModalResult = mrNone;
    std::function<void()> OnClick;

private:
    void Pressed();
    ButtonKind kind_ = ButtonKind::Custom;
};

// The form that holds widget (nullptr when none).
TForm* ParentForm(QWidget* widget);

// The innermost form shown modally right now (by its modal loop or by the
// test driver); nullptr when none is.
TForm* ModalForm();

// Test hook: while installed, ShowModal shows the form without a modal loop and
// hands it to the hook, which types into controls and presses buttons or keys;
// ShowModal then hides the form and returns its modal result, or mrCancel when
// none was set (as when the window is closed). nullptr restores the real modal loop.
using ModalHook = std::function<void(TForm& form)>;
void SetModalHook(ModalHook hook);

}  // namespace platform
