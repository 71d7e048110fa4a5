/*
 * Implements the test hooks. ModalDriver installs a modal hook for its lifetime that records each
 * modally shown form's title and hands the form to the next queued script. The free helpers send
 * focus and key events straight to widgets, so a window need not be active. DialogRecorder
 * installs itself as the dialog hook, appends one Record per call and answers from its queues in
 * order. Both destructors set their hook back to null.
 */
#include "platform/qt/TestDriver.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

ModalDriver::ModalDriver() {
    // The hook captures this, which is why the destructor has to clear it. The title is recorded
    // before the queue is checked, so unscripted forms appear in shown too.
    SetModalHook([this](TForm& form) {
        shown << form.windowTitle();
        if (scripts_.empty()) {
            ++unscripted;
            return;
        }
        // The script is moved out and popped before it runs. A script that opens another modal
        // form then hands that form the next queued script rather than itself.
        Script script = std::move(scripts_.front());
        scripts_.pop_front();
        script(form);
    });
}

ModalDriver::~ModalDriver() { SetModalHook(nullptr); }

ModalDriver& ModalDriver::Then(Script script) {
    scripts_.push_back(std::move(script));
    return *this;
}

bool Press(QAbstractButton* button) {
    if (!button || !button->isEnabled()) return false;
    // Visibility is judged relative to the button's own window, so a button on a window that is
    // not shown can still be pressed.
    if (!button->isVisibleTo(button->window())) return false;
    button->click();
    return true;
}

void Enter(QWidget* control) {
    QWidget* previous = control->window()->focusWidget();
    if (previous == control) return;
    // The old focus widget is left first, so its exit handler runs before the new control's enter
    // handler.
    if (previous) Leave(previous);
    control->setFocus(Qt::TabFocusReason);
    // Qt tells a control of the active window itself; in a window that is not
    // active the focus only moves, so the control is told here.
    if (!control->hasFocus()) {
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(control, &event);
    }
}

void Leave(QWidget* control) {
    if (control->hasFocus()) {
        control->clearFocus();  // Qt tells the control
        return;
    }
    // Without the focus, no FocusOut would come from Qt, so it is sent by hand. clearFocus still
    // follows so the control stops being its window's focus widget.
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &event);
    control->clearFocus();
}

void Fill(QLineEdit* edit, const QString& text) {
    Enter(edit);
    edit->setText(text);
    Leave(edit);
}

void PressKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers) {
    QString text;
    // Only Return and Enter carry a text ("\r"); other keys are sent with an empty text.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(control, &release);
}

void Type(QLineEdit* edit, const QString& text) {
    Enter(edit);
    // Select-all is sent so the typed keys replace the old content. For a box holding "5", typing
    // "10" leaves "10". A letter's key code is its upper case, so 'a' goes as Key_A with the text
    // "a".
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(edit, &selectAll);
    for (const QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
    }
}

DialogRecorder::DialogRecorder() { SetDialogHook(this); }

DialogRecorder::~DialogRecorder() { SetDialogHook(nullptr); }

QStringList DialogRecorder::Texts(Kind kind) const {
    QStringList texts;
    for (const Record& r : records) {
        if (r.kind == kind) texts << r.text;
    }
    return texts;
}

QStringList DialogRecorder::Shown() const {
    QStringList texts;
    for (const Record& r : records) {
        if (r.kind == Kind::Message || r.kind == Kind::Exception) texts << r.text;
    }
    return texts;
}

int DialogRecorder::Message(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons,
                            MsgIcon icon) {
    // The call is recorded first, even when showBoxes hands it on to a real box.
    records.push_back({Kind::Message, caption, text, QString(), buttons, icon, owner});
    if (showBoxes) return DialogHook::Message(owner, text, caption, buttons, icon);
    if (!messageAnswers.empty()) {
        int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // The unqueued answer is the result of the first button. YesNoCancel gives mrYes, and OKCancel
    // falls to default and gives mrOk.
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return mrYes;
    case MsgButtons::RetryCancel:
        return mrRetry;
    case MsgButtons::AbortRetryIgnore:
        return mrAbort;
    default:
        return mrOk;
    }
}

bool DialogRecorder::Input(const QString& caption, const QString& prompt, QString& value) {
    records.push_back({Kind::Input, caption, prompt, value, MsgButtons::OKCancel, MsgIcon::None, nullptr});
    // With no queued answer or a nullopt answer, value is left as passed; the first case counts as
    // OK, the second as Cancel.
    if (inputAnswers.empty()) return true;
    std::optional<QString> answer = inputAnswers.front();
    inputAnswers.pop_front();
    if (!answer) return false;
    value = *answer;
    return true;
}

void DialogRecorder::Exception(const QString& message) {
    records.push_back({Kind::Exception, QString(), message, QString(), MsgButtons::OK, MsgIcon::Error, nullptr});
    if (showBoxes) DialogHook::Exception(message);
}

QString DialogRecorder::File(QWidget* owner, bool save, const QString& title, const QString& filter,
                             const QString& initialPath, int& filterIndex) {
    // The record keeps filterIndex as it was passed, before any answer changes it.
    records.push_back({save ? Kind::SaveFile : Kind::OpenFile, title, filter, initialPath, MsgButtons::OKCancel,
                       MsgIcon::None, owner, filterIndex});
    if (fileAnswers.empty()) return QString();
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    // A cancelled dialog leaves filterIndex untouched and takes nothing from filterAnswers.
    if (answer.isEmpty()) return answer;
    if (!filterAnswers.empty()) {
        filterIndex = filterAnswers.front();
        filterAnswers.pop_front();
    } else if (int matching = FilterIndexOf(filter, answer)) {
        filterIndex = matching;
    }
    return answer;
}

void DialogRecorder::Address(const QUrl& address) {
    // The base hook is never called here, whatever showBoxes is.
    records.push_back(
        {Kind::Address, QString(), address.toString(), QString(), MsgButtons::OK, MsgIcon::None, nullptr});
}

}  // namespace platform
