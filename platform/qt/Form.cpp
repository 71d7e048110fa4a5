/*
 * Implements the modal life cycle of forms and the press handling of buttons. ShowModal pushes the
 * form onto a stack of modal forms (innermost last, read by ModalForm and hence by DialogOwner),
 * then either runs QDialog::exec or, when a test hook is installed, shows the form and hands it to
 * the hook; either way a result left at mrNone becomes mrCancel, and OnClose runs afterwards. A
 * button press runs the focused control's exit check, then OnClick, then SetModalResult, which
 * commits any open grid edit before recording the result and ending exec. Every handler runs under
 * Guard, so its exceptions end in the exception box.
 */
#include "platform/qt/Form.h"

#include "platform/qt/Dialogs.h"
#include "platform/qt/StringGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Built on first use; an empty hook means ShowModal uses the real modal loop.
ModalHook& CurrentModalHook() {
    static ModalHook hook;
    return hook;
}

// The forms shown modally, innermost last.
std::vector<QPointer<TForm>>& ModalForms() {
    // Entries read as null once their form is deleted; ModalForm skips those.
    static std::vector<QPointer<TForm>> forms;
    return forms;
}

}  // namespace

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        // Anything other than a std::exception is shown with an empty message, to which
        // ShowException adds no full stop.
        ShowException(QString());
    }
}

void SetModalHook(ModalHook hook) { CurrentModalHook() = std::move(hook); }

TForm::TForm(QWidget* owner) : QDialog(owner) {
    // Captions and labels carry Chinese as well as Latin text; a 12-pixel font
    // keeps both legible at the designed window sizes.
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    // Sets the flags and sizeable_ before any client size exists; ApplySize returns early until
    // SetClientSize gives a valid size.
    SetBorderStyle(BorderStyle::Dialog);
}

TForm::~TForm() = default;

void TForm::Created() {
    if (OnCreate) Guard(OnCreate);
}

void TForm::SetClientSize(int width, int height) {
    clientSize_ = QSize(width, height);
    ApplySize();
}

void TForm::ApplySize() {
    // A default QSize is (-1, -1) and invalid, so nothing is sized until SetClientSize runs.
    if (!clientSize_.isValid()) return;
    // Clearing the limits undoes an earlier setFixedSize when the style changes from fixed to
    // sizeable.
    if (sizeable_) {
        // A sizeable form starts at its designed size and may then be resized.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(clientSize_);
    } else {
        setFixedSize(clientSize_);
    }
}

void TForm::SetBorderStyle(BorderStyle style, bool minimizeButton, bool systemMenu) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= style == BorderStyle::ToolWindow ? Qt::Tool : Qt::Dialog;
    if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    sizeable_ = style == BorderStyle::Sizeable;
    if (sizeable_) flags |= Qt::WindowMaximizeButtonHint;
    // setWindowFlags replaces every flag, so stay-on-top is carried over; without it a change of
    // border style would drop an earlier SetStayOnTop.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint)) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setSizeGripEnabled(sizeable_);
    ApplySize();
}

void TForm::SetStayOnTop(bool onTop) { setWindowFlag(Qt::WindowStaysOnTopHint, onTop); }

void TForm::PlaceOnScreen() {
    if (position_ == FormPosition::Designed) return;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    QRect area = s->availableGeometry();
    // ScreenCenter and DesktopCenter are handled alike, on the primary screen's available area.
    // With an area of 0..1919 by 0..1039, the centre is (959, 519), and a 400x300 form moves to
    // (759, 369); the size must therefore be set before this runs.
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TForm::FireShow() {
    // Set before OnShow runs, so the showEvent caused by show() does not fire it a second time.
    showFired_ = true;
    if (OnShow) Guard(OnShow);
}

int TForm::ShowModal() {
    // A nested call on a form already shown modally returns mrNone without showing anything.
    if (inModal_) return mrNone;
    modalResult_ = mrNone;
    inModal_ = true;
    // Pushed before the form shows, so dialogs opened from OnShow or by the hook belong to this
    // form.
    ModalForms().push_back(this);
    if (ModalHook hook = CurrentModalHook()) {
        // Shown as for the user, but the script acts instead of a modal loop.
        driven_ = true;
        // On the driven path OnShow fires before the form is placed and shown; showFired_ stops
        // showEvent from firing it again.
        FireShow();
        PlaceOnScreen();
        show();
        hook(*this);
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        hide();
        driven_ = false;
        // Reset so that a later showing fires OnShow again.
        showFired_ = false;
    } else {
        PlaceOnScreen();
        exec();
        // On this path OnShow fires from showEvent once exec shows the form.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
    }
    auto& forms = ModalForms();
    // Removed by value, so every entry for this form goes, whatever its place in the stack.
    forms.erase(std::remove(forms.begin(), forms.end(), QPointer<TForm>(this)), forms.end());
    inModal_ = false;
    // Runs after inModal_ is cleared, so a Close() called from OnClose takes the non-modal path.
    if (OnClose) Guard(OnClose);
    return modalResult_;
}

bool TForm::ExitFocusedControl(const QWidget* pressed) {
    QWidget* focused = focusWidget();
    // With no focus, or with the focus already on the pressed button, there is nothing to leave
    // and the press goes on.
    if (!focused || focused == pressed) return true;
    const int shown = MessagesShown();
    // The focus stays where it is; the control is told it is being left, so
    // its exit check (and Qt's own end of editing) runs.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(focused, &leave);
    // A rise in the counter means the exit check showed a message or exception box: 3 before and 4
    // after gives false.
    return MessagesShown() == shown;
}

void TForm::Show() {
    // Placed only when it first shows, so a visible form the user has moved stays where it is.
    if (!isVisible()) PlaceOnScreen();
    show();
}

void TForm::ShowAt(const QPoint& frameTopLeft) {
    // The Designed position makes PlaceOnScreen leave the form where it was put on any later Show.
    position_ = FormPosition::Designed;
    move(frameTopLeft);
    show();
}

void TForm::Close() {
    if (inModal_) {
        // A result already set, such as mrOk, is kept; only mrNone turns into mrCancel.
        SetModalResult(modalResult_ == mrNone ? int(mrCancel) : modalResult_);
    } else {
        close();
    }
}

void TForm::SetModalResult(int result) {
    // Open grid edits are committed first, so whoever reads the form after the result sees the
    // text that was typed.
    for (TStringGrid* grid : findChildren<TStringGrid*>()) grid->CommitEdit();
    modalResult_ = result;
    // Under the test driver the result is only recorded, and the hook's return ends the showing;
    // mrNone never ends a loop.
    if (result != mrNone && inModal_ && !driven_) QDialog::done(result);
}

void TForm::done(int result) {
    // reject() (Escape, the close box) reports 0: the old platform's Cancel.
    if (result == QDialog::Rejected) result = mrCancel;
    SetModalResult(result);
    // Inside a modal loop SetModalResult has already ended exec; outside one it closes nothing, so
    // the form is hidden here.
    if (!inModal_) QDialog::done(result);
}

void TForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Covers forms shown by exec or Show, where FireShow has not run yet.
    if (!showFired_) FireShow();
}

void TForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    showFired_ = false;
}

void TForm::closeEvent(QCloseEvent* event) {
    // When modal, QDialog's handling rejects the form, giving mrCancel through done; OnClose then
    // runs from ShowModal, not here.
    if (inModal_) {
        QDialog::closeEvent(event);
        return;
    }
    if (OnClose) Guard(OnClose);
    event->accept();
}

TForm* ModalForm() {
    const auto& forms = ModalForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        // Walks from the innermost form outwards, skipping entries whose form is gone.
        if (*it) return *it;
    }
    return nullptr;
}

TForm* ParentForm(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // The widget itself is checked first, so a form passed in returns itself.
        if (auto* form = qobject_cast<TForm*>(w)) return form;
    }
    return nullptr;
}

TButton::TButton(const QString& caption, QWidget* parent, int modalResult)
    : QPushButton(caption, parent), ModalResult(modalResult) {
    connect(this, &QPushButton::clicked, this, [this] { Pressed(); });
}

void TButton::SetKind(ButtonKind kind, const QString& caption) {
    kind_ = kind;
    QStyle::StandardPixmap glyph = QStyle::SP_CustomBase;
    QString text;
    switch (kind) {
    case ButtonKind::OK:
        glyph = QStyle::SP_DialogOkButton;
        text = QStringLiteral("OK");
        ModalResult = mrOk;
        setDefault(true);
        break;
    case ButtonKind::Cancel:
        glyph = QStyle::SP_DialogCancelButton;
        text = QStringLiteral("Cancel");
        ModalResult = mrCancel;
        break;
    case ButtonKind::Abort:
        glyph = QStyle::SP_BrowserStop;
        text = QStringLiteral("Abort");
        ModalResult = mrAbort;
        break;
    case ButtonKind::Close:
        glyph = QStyle::SP_DialogCloseButton;
        text = QStringLiteral("Close");
        // A Close button carries no modal result; Pressed calls the form's Close instead.
        ModalResult = mrNone;
        break;
    case ButtonKind::Custom:
        break;
    }
    // Custom leaves the button's existing icon as it is.
    if (glyph != QStyle::SP_CustomBase) setIcon(style()->standardIcon(glyph));
    setText(caption.isEmpty() ? text : caption);
}

void TButton::Pressed() {
    TForm* form = ParentForm(this);
    // A refused exit check ends the press: OnClick does not run and no result is set.
    if (form && !form->ExitFocusedControl(this)) return;
    if (OnClick) Guard(OnClick);
    if (!form) return;
    if (kind_ == ButtonKind::Close) {
        form->Close();
    } else if (ModalResult != mrNone) {
        form->SetModalResult(ModalResult);
    }
}

}  // namespace platform
