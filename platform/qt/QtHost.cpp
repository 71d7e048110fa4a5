#include "platform/qt/QtHost.h"

#include "platform/qt/Dialogs.h"

#include <QCoreApplication>

namespace platform {

void QtHostHook::ProcessMessages() { QCoreApplication::processEvents(); }

void QtHostHook::ShowMessage(const std::string& text) { platform::ShowMessage(QString::fromStdString(text)); }

}  // namespace platform
