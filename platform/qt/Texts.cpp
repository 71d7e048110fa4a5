/*
 * Adapts the window's QStrings to the core's std::string texts and conversions. Each function
 * converts between QString and UTF-8 bytes and delegates to the core, and conversion errors pass
 * through unchanged. GBK texts go through UTF-8 first.
 */
#include "platform/qt/Texts.h"

#include "platform/core/Conversions.h"
#include "platform/core/Gbk.h"

#include <QFile>

namespace platform {

QString ToQString(const Utf8Text& text) { return QString::fromStdString(text.Bytes()); }

QString ToQString(const GbkText& text) { return ToQString(ToUtf8(text)); }

Utf8Text ToUtf8Text(const QString& text) { return Utf8Text(text.toStdString()); }

QString FloatToText(double value) { return QString::fromStdString(FloatToStr(value)); }

QString FormatFloatText(const std::string& pattern, double value) {
    return QString::fromStdString(FormatFloat(pattern, value));
}

double TextToFloat(const QString& text) { return StrToFloat(text.toStdString()); }

int TextToInt(const QString& text) { return StrToInt(text.toStdString()); }

int TextToIntDef(const QString& text, int fallback) { return StrToIntDef(text.toStdString(), fallback); }

// Uses Qt's encoding for local file names, which need not match the UTF-8 that ToUtf8Text
// produces.
std::string FileSystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace platform
