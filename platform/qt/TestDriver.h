#pragma once
// Test hooks of the window platform: a modal driver that runs a script on each
// form shown modally instead of a modal loop, helpers that act as the user
// would (enter and leave a box, press a button), and a recorder that answers
// message, input and file dialogs and the opening of addresses.
//
//   platform::ModalDriver driver;
//   driver.ThenAs<TPulseSetForm>([](TPulseSetForm& f) {
//       platform::Type(f.iQ, "10");            // into the pulse-count box
//       platform::PressKey(f.iQ, Qt::Key_Return);   // the default button: mrOk
//   });
//   platform::DialogRecorder dialogs;          // message boxes are recorded, answered OK
//   int result = form->ShowModal();            // returns mrOk without waiting
#include "platform/qt/Dialogs.h"
#include "platform/qt/Form.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;

namespace platform {

class ModalDriver {
public:
    using Script = std::function<void(TForm&)>;
    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Queues a script for the next form shown modally. A form shown with no
    // script queued is closed at once (mrCancel) and counted in unscripted.
    ModalDriver& Then(Script script);
    // The same for a form of a known class; a form of another class counts in mismatched.
    template <class Form>
    ModalDriver& ThenAs(std::function<void(Form&)> script) {
        return Then([this, script](TForm& form) {
            if (auto* f = dynamic_cast<Form*>(&form)) {
                script(*f);
            } else {
                ++mismatched;
            }
        });
    }

    // Window titles of the forms shown modally, in order.
    QStringList shown;
    int unscripted = 0;
    int mismatched = 0;
    bool AllRun() const { return scripts_.empty(); }

private:
    std::deque<Script> scripts_;
};

// As the user does it. Press refuses (false) a button that is hidden or
// disabled; a button pressed while a box has the focus lets the box run its
// exit check first, as a mouse click does.
bool Press(QAbstractButton* button);
// The focus moving into a control (the control that had its window's focus is
// left first) / out of it: their enter and exit handlers run. A control that
// has the focus already is not entered again.
void Enter(QWidget* control);
void Leave(QWidget* control);
// Enters the box, replaces its text, leaves it.
void Fill(QLineEdit* edit, const QString& text);
// Enters the box, selects all of it and types `text` key by key; the focus
// stays in the box.
void Type(QLineEdit* edit, const QString& text);
// A key pressed and released in the control, e.g. Qt::Key_Return: a key the
// control does not take goes on to its window (Enter presses the dialog's
// default button).
void PressKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

class DialogRecorder : public DialogHook {
public:
    enum class Kind { Message, Input, Exception, OpenFile, SaveFile, Address };
    struct Record {
        Kind kind;
        QString caption;  // message and input boxes; the dialog title of file dialogs
        QString text;     // message, prompt, exception message, filter, address
        QString value;    // input default, file initial path
        MsgButtons buttons = MsgButtons::OK;
        MsgIcon icon = MsgIcon::None;
        QWidget* owner = nullptr;
        int filterIndex = 0;  // file dialogs: the filter entry shown first
    };

    DialogRecorder();
    ~DialogRecorder() override;
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    std::vector<Record> records;
    // When set, message and exception boxes are really shown (and recorded),
    // for a test that answers them itself; the other dialogs stay recorded.
    bool showBoxes = false;
    // Answers, taken in order. Message boxes: a modal result (when none is
    // queued, the first button's). Input boxes: a text for OK or nullopt for
    // Cancel (when none is queued, OK with the default). File dialogs: a path,
    // or "" for Cancel (when none is queued, Cancel); the filter entry a file
    // is chosen under comes from filterAnswers, or when none is queued it is
    // the first entry matching the file's name, else the entry shown.
    std::deque<int> messageAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> fileAnswers;
    std::deque<int> filterAnswers;

    // Texts of the records of one kind, in order.
    QStringList Texts(Kind kind) const;
    // Texts of the message and exception boxes, in order.
    QStringList Shown() const;

    int Message(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    bool Input(const QString& caption, const QString& prompt, QString& value) override;
    void Exception(const QString& message) override;
    QString File(QWidget* owner, bool save, const QString& title, const QString& filter, const QString& initialPath,
                 int& filterIndex) override;
    void Address(const QUrl& address) override;
};

}  // namespace platform
