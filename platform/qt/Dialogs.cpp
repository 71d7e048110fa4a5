#include "platform/qt/Dialogs.h"

#include "platform/qt/Form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {
namespace {

DialogHook g_realDialogs;
DialogHook* g_dialogs = &g_realDialogs;

QString ApplicationName() {
    QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QWidget* OwnerOrActive(QWidget* owner) { return owner ? owner : QApplication::activeWindow(); }

}  // namespace

void SetDialogHook(DialogHook* hook) { g_dialogs = hook ? hook : &g_realDialogs; }

int MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons,
               MsgIcon icon) {
    return g_dialogs->Message(owner, text, caption, buttons, icon);
}

void ShowMessage(const QString& text) {
    MessageBox(nullptr, text, ApplicationName(), MsgButtons::OK, MsgIcon::None);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    QString answer = value;
    if (!g_dialogs->Input(caption, prompt, answer)) return false;
    value = answer;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    QString value = defaultText;
    return InputQuery(caption, prompt, value) ? value : defaultText;
}

void ShowException(const QString& message) {
    QString text = message;
    if (!text.isEmpty() && text.back().isLetterOrNumber()) text += QLatin1Char('.');
    g_dialogs->Exception(text);
}

void ShowException(const std::exception& error) { ShowException(QString::fromStdString(error.what())); }

void OpenAddress(const QUrl& address) { g_dialogs->Address(address); }

QStringList NameFilters(const QString& filter) {
    // "Text(*.txt)|*.txt|All(*.*)|*.*": pairs of description and patterns.
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        // Qt reads the patterns from the last parentheses of the description.
        if (!description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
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
        if (QDir::match(patterns, name)) return i / 2 + 1;
    }
    return 0;
}

bool TFileDialog::Execute(QWidget* owner) {
    QString initial = FileName.isEmpty() ? InitialDir : FileName;
    int index = FilterIndex;
    QString path = g_dialogs->File(owner, save_, Title, Filter, initial, index);
    if (path.isEmpty()) return false;
    FileName = path;
    FilterIndex = index;
    QString folder = QFileInfo(path).absolutePath();
    QDir::setCurrent(folder);
    return true;
}

int DialogHook::Message(QWidget* owner, const QString& text, const QString& caption, MsgButtons buttons,
                        MsgIcon icon) {
    QMessageBox box(OwnerOrActive(owner));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::OK: set = QMessageBox::Ok; break;
    case MsgButtons::OKCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case MsgButtons::AbortRetryIgnore: set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(set);
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Ignore: return mrIgnore;
    default: return mrCancel;
    }
}

bool DialogHook::Input(const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    QString answer = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal,
                                           value, &ok);
    if (ok) value = answer;
    return ok;
}

void DialogHook::Exception(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), ApplicationName(), message);
}

QString DialogHook::File(QWidget* owner, bool save, const QString& title, const QString& filter,
                         const QString& initialPath, int& filterIndex) {
    QFileDialog dialog(OwnerOrActive(owner), title, initialPath);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters = NameFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0) filterIndex = chosen + 1;
    return dialog.selectedFiles().front();
}

void DialogHook::Address(const QUrl& address) { QDesktopServices::openUrl(address); }

}  // namespace platform
