/*
 * Connects the engine's host calls to Qt: ProcessMessages handles pending events once, and
 * ShowMessage converts the text and shows the plain message box.
 */
#include "platform/qt/QtHost.h"

#include "platform/qt/Dialogs.h"
#include "platform/qt/Texts.h"

#include <QCoreApplication>

namespace platform {

void QtHostHook::ProcessMessages() { QCoreApplication::processEvents(); }

void QtHostHook::ShowMessage(const Utf8Text& text) { platform::ShowMessage(ToQString(text)); }

}  // namespace platform
