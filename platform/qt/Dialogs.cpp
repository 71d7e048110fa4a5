/*
 * Routes every question put to the user (message, text input, exception box, file dialog, web
 * address) through the current DialogHook, which is the built-in Qt one unless a test installs
 * another. Each call first resolves the window the dialog belongs to with DialogOwner, so the
 * dialog sits over the innermost modal form, the active window or the main window. A file dialog
 * records its owner so that a prompt shown just after it closes still finds a parent. Message and
 * exception calls raise a counter that form code reads before and after a check. The old
 * "description|patterns" filters are turned into Qt name filters and matched back to 1-based
 * entries.
 */
#include "platform/qt/Dialogs.h"

#include "platform/qt/Form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

namespace platform {
namespace {

// The built-in hook that shows real Qt dialogs; g_dialogs points here whenever no other hook is
// installed, so it is never null.
DialogHook g_realDialogs;
DialogHook* g_dialogs = &g_realDialogs;
// Empty means ApplicationTitle falls back to the application's name.
QString g_title;
// Only grows; callers compare two readings rather than using the value itself.
int g_messagesShown = 0;
// The window the last file dialog belonged to.
QPointer<QWidget> g_fileDialogOwner;

// A dialog shows on top of the window it belongs to: above a window that stays
// on top, it stays on top too (the window system would put it beneath).
void KeepAbove(QWidget* dialog, QWidget* owner) {
    // window() climbs to the top-level window, so a child widget of a window that stays on top
    // counts as well.
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
}

// A message box is at least as wide as its caption needs beside the title
// bar's icon and buttons, so that the window manager does not cut the caption.
void WidenForCaption(QMessageBox& box) {
    QFont title = box.font();
    title.setBold(true);
    const int needed = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer fills a new bottom row spanning every column; with height 0 and a fixed
        // vertical policy it widens the box without adding height. The layout owns the item from
        // here on.
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

// Only a visible QMainWindow qualifies; the first such window in topLevelWidgets order is taken.
QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    }
    return nullptr;
}

}  // namespace

void SetApplicationTitle(const QString& title) { g_title = title; }

QString ApplicationTitle() { return g_title.isEmpty() ? QCoreApplication::applicationName() : g_title; }

QWidget* DialogOwner(QWidget* owner) {
    if (owner) return owner->window();
    if (TForm* form = ModalForm()) return form;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // The QPointer reads as null once that window is deleted, and a hidden owner is skipped, so a
    // stale window is never returned.
    if (g_fileDialogOwner && g_fileDialogOwner->isVisible()) return g_fileDialogOwner;
    return MainWindow();
}

int MessagesShown() { return g_messagesShown; }

void SetDialogHook(DialogHook* hook) { g_dialogs = hook ? hook : &g_realDialogs; }

int MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
    // Counted before the hook runs, so a recorder that shows nothing still advances MessagesShown.
    ++g_messagesShown;
    return g_dialogs->Message(DialogOwner(owner), text, caption, buttons, icon);
}

void ShowMessage(const QString& text) { MessageBox(nullptr, text, ApplicationTitle(), MsgButtons::OK, MsgIcon::None); }

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    // The hook works on a copy, so value stays as it was when the hook returns false, even if the
    // hook wrote to its argument.
    QString answer = value;
    if (!g_dialogs->Input(caption, prompt, answer)) return false;
    value = answer;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    QString value = defaultText;
    // OK gives the answer even when it is empty; only Cancel falls back to defaultText.
    return InputQuery(caption, prompt, value) ? value : defaultText;
}

void ShowException(const QString& message) {
    QString text = message;
    // "File not found" becomes "File not found."; "Done!" stays as is. The isEmpty check keeps
    // back() from being read on an empty text, which stays empty.
    if (!text.isEmpty() && text.back().isLetterOrNumber()) text += QLatin1Char('.');
    ++g_messagesShown;
    g_dialogs->Exception(text);
}

void ShowException(const std::exception& error) { ShowException(QString::fromStdString(error.what())); }

void OpenAddress(const QUrl& address) { g_dialogs->Address(address); }

QStringList NameFilters(const QString& filter) {
    // "Text(*.txt)|*.txt|All(*.*)|*.*": pairs of description and patterns.
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // The pairs are read two at a time; a trailing description without patterns is dropped, so
    // "Text|*.txt|All" gives one entry.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces, the old form with semicolons: "*.txt;*.log" becomes
        // "*.txt *.log".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        // Qt reads the patterns from the last parentheses of the description.
        if (!description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
            // "Text(*.txt)" with patterns "*.txt" is kept as it is; "Text" becomes "Text (*.txt)".
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
        result << description;
    }
    return result;
}

int FilterIndexOf(const QString& filter, const QString& fileName) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QString name = QFileInfo(fileName).fileName();
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // With "Text(*.txt)|*.txt|All(*.*)|*.*", "dir/b.txt" matches at i = 0 and gives 1; "b.csv"
        // first matches at i = 2 and gives 2.
        if (QDir::match(patterns, name)) return i / 2 + 1;
    }
    return 0;
}

bool TFileDialog::Execute(QWidget* owner) {
    // A preset FileName wins over InitialDir as the starting path.
    QString initial = FileName.isEmpty() ? InitialDir : FileName;
    int index = FilterIndex;
    QWidget* belongsTo = DialogOwner(owner);
    // Recorded before the dialog runs, so DialogOwner can still fall back to this window in the
    // moment after the dialog closes.
    g_fileDialogOwner = belongsTo;
    QString path = g_dialogs->File(belongsTo, save_, Title, Filter, initial, index);
    // On Cancel, FileName, FilterIndex and the working directory all stay unchanged.
    if (path.isEmpty()) return false;
    FileName = path;
    FilterIndex = index;
    QString folder = QFileInfo(path).absolutePath();
    // Changes the process's working directory, so later relative paths resolve in the chosen
    // file's folder.
    QDir::setCurrent(folder);
    return true;
}

int DialogHook::Message(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
    QMessageBox box(owner);
    KeepAbove(&box, owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Starts empty; each MsgButtons value sets it in the switch below.
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::OK:
        set = QMessageBox::Ok;
        break;
    case MsgButtons::OKCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MsgButtons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    }
    box.setStandardButtons(set);
    WidenForCaption(box);
    // exec returns the standard button pressed; any button not listed below, Cancel among them,
    // maps to mrCancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Retry:
        return mrRetry;
    case QMessageBox::Abort:
        return mrAbort;
    case QMessageBox::Ignore:
        return mrIgnore;
    default:
        return mrCancel;
    }
}

bool DialogHook::Input(const QString& caption, const QString& prompt, QString& value) {
    // This hook method is given no owner, so it resolves one itself from the modal form or the
    // active window.
    QWidget* owner = DialogOwner(nullptr);
    QInputDialog dialog(owner);
    KeepAbove(&dialog, owner);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue();
    return true;
}

void DialogHook::Exception(const QString& message) {
    QWidget* owner = DialogOwner(nullptr);
    // Always a single OK button, the error icon and the application's title, whatever the message.
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok, owner);
    KeepAbove(&box, owner);
    WidenForCaption(box);
    box.exec();
}

QString DialogHook::File(QWidget* owner, bool save, const QString& title, const QString& filter,
                         const QString& initialPath, int& filterIndex) {
    QFileDialog dialog(owner, title, initialPath);
    KeepAbove(&dialog, owner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters = NameFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index out of range, such as 0 or one past the list, leaves Qt's default selection,
        // the first filter.
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    // Cancel and an empty selection both give an empty path, which Execute treats as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    // Matched by exact text against the converted list; when the chosen filter is not found,
    // filterIndex keeps the value passed in.
    if (chosen >= 0) filterIndex = chosen + 1;
    // ExistingFile and AnyFile modes select a single file, so the first entry is the choice.
    return dialog.selectedFiles().front();
}

void DialogHook::Address(const QUrl& address) { QDesktopServices::openUrl(address); }

}  // namespace platform
