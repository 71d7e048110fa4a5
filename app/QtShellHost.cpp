/*
 * Shows the shell's GBK-encoded messages in the platform's message boxes, converting each text to
 * QString first.
 */
#include "app/QtShellHost.h"

#include "platform/qt/Dialogs.h"
#include "platform/qt/Texts.h"

void QtShellHost::MessageBox(const platform::GbkText& text, const platform::GbkText& caption, zelt::MessageIcon icon) {
    // Information is the fallback, so any icon other than Warning or Error shows as information.
    platform::MsgIcon shown = platform::MsgIcon::Information;
    if (icon == zelt::MessageIcon::Warning) shown = platform::MsgIcon::Warning;
    if (icon == zelt::MessageIcon::Error) shown = platform::MsgIcon::Error;
    // No parent widget and only an OK button.
    platform::MessageBox(nullptr, platform::ToQString(text), platform::ToQString(caption), platform::MsgButtons::OK,
                         shown);
}

void QtShellHost::ShowMessage(const platform::GbkText& text) { platform::ShowMessage(platform::ToQString(text)); }
