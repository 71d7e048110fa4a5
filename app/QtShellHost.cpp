#include "app/QtShellHost.h"

#include "platform/core/Gbk.h"
#include "platform/qt/Dialogs.h"

namespace {

QString FromGbk(const std::string& text) { return QString::fromStdString(platform::GbkToUtf8(text)); }

}  // namespace

void QtShellHost::MessageBox(const std::string& text, const std::string& caption, zelt::MessageIcon icon) {
    platform::MsgIcon shown = platform::MsgIcon::Information;
    if (icon == zelt::MessageIcon::Warning) shown = platform::MsgIcon::Warning;
    if (icon == zelt::MessageIcon::Error) shown = platform::MsgIcon::Error;
    platform::MessageBox(nullptr, FromGbk(text), FromGbk(caption), platform::MsgButtons::OK, shown);
}

void QtShellHost::ShowMessage(const std::string& text) { platform::ShowMessage(FromGbk(text)); }
