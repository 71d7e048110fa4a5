#pragma once
// Message boxes, input boxes, the exception box, open and save dialogs and the
// opening of a web address. Every one goes through a hook that tests replace
// with a recorder, so no test ever waits for a person.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The application's title: the caption of the plain message and of the
// exception box. The platform keeps it itself: Qt would add an application
// display name to every window title, so none is set and every window shows
// its caption as given.
void SetApplicationTitle(const QString& title);
// The title set, or the application's name when none is.
QString ApplicationTitle();

// The window a message box, an input box or a file dialog belongs to and shows
// on top of: the owner's window when one is given; else the dialog the program
// is in (the innermost form shown modally); else the active window; else the
// window the last file dialog belonged to while it is shown (the moment after
// a file dialog closed, before the window system has activated its owner
// again); else the application's main window; nullptr when there is none.
QWidget* DialogOwner(QWidget* owner);

// How many message and exception boxes have been shown so far: a check that
// shows one has refused what it checked.
int MessagesShown();

// A message box with text, caption, buttons and icon; returns the modal result
// of the button pressed (mrOk, mrCancel, mrYes, ...). It belongs to
// DialogOwner(owner) and shows on top of it.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons = MsgButtons::OK,
               MsgIcon icon = MsgIcon::None);
// The plain message: the application's title as caption, an OK button, no icon.
void ShowMessage(const QString& text);

// Asks for a text: true on OK with value holding the answer; false on Cancel
// with value unchanged.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// Asks for a text: the answer on OK, defaultText on Cancel.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// The application's exception box: the message (a full stop added when it ends
// in a letter or digit) under the application's title with an error icon. The
// program goes on afterwards. An exception's message is UTF-8 (a reader of a
// GBK file converts the conversion error it passes on).
void ShowException(const QString& message);
void ShowException(const std::exception& error);

// Asks the desktop to open an address. Callers pass fixed addresses only.
void OpenAddress(const QUrl& address);

// Open and save dialogs as the old platform had them: the filter in the form
// "Description(*.ext)|*.ext|..." and, when the user chooses a file, its folder
// becomes the working directory (so files written under fixed names land there).
class TFileDialog {
public:
    QString Filter;
    // The filter entry (from 1) shown first and, after Execute, the one chosen.
    int FilterIndex = 1;
    QString FileName;  // the chosen path after Execute
    QString Title;
    QString InitialDir;
    // True when a file was chosen. The dialog belongs to DialogOwner(owner).
    bool Execute(QWidget* owner = nullptr);

protected:
    explicit TFileDialog(bool save) : save_(save) {}

private:
    bool save_;
};

class TOpenDialog : public TFileDialog {
public:
    TOpenDialog() : TFileDialog(false) {}
};

class TSaveDialog : public TFileDialog {
public:
    TSaveDialog() : TFileDialog(true) {}
};

// The old filter text as a Qt name filter list.
QStringList NameFilters(const QString& filter);
// The first filter entry (from 1) whose patterns match the file's name; 0 for none.
int FilterIndexOf(const QString& filter, const QString& fileName);

// What the functions above ask of the person at the screen. The default shows
// real Qt dialogs, each on top of the window it belongs to (a dialog of a
// window that stays on top stays on top too); tests install a recorder
// (platform/qt/TestDriver.h). The owner passed is already DialogOwner's.
class DialogHook {
public:
    virtual ~DialogHook() = default;
    virtual int Message(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon);
    virtual bool Input(const QString& caption, const QString& prompt, QString& value);
    virtual void Exception(const QString& message);
    // Returns the chosen path, or an empty text on Cancel. filterIndex (from 1):
    // the entry shown first and, when a file is chosen, the entry it was chosen under.
    virtual QString File(QWidget* owner, bool save, const QString& title, const QString& filter,
                         const QString& initialPath, int& filterIndex);
    virtual void Address(const QUrl& address);
};

// Installs the hook (nullptr restores the real dialogs). The caller keeps ownership.
void SetDialogHook(DialogHook* hook);

}  // namespace platform
