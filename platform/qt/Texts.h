#pragma once
// Texts between the window (Qt's texts are Unicode) and the core: the encoded
// texts of the engine and the shell, and numbers by the platform's conversions.
#include "platform/core/EncodedText.h"

#include <QString>

#include <string>

namespace platform {

// The core's texts as the window shows them, and a text of the window as UTF-8.
QString ToQString(const Utf8Text& text);
QString ToQString(const GbkText& text);
Utf8Text ToUtf8Text(const QString& text);

// The platform's number conversions (Conversions.h) on the window's texts: a
// number in the general format (FloatToStr) or by a pattern (FormatFloat), and
// a text as a number (StrToFloat, StrToInt, StrToIntDef; EConvertError as they
// raise it, its message quoting the text in UTF-8).
QString FloatToText(double value);
QString FormatFloatText(const std::string& pattern, double value);
double TextToFloat(const QString& text);
int TextToInt(const QString& text);
int TextToIntDef(const QString& text, int fallback);

// A path as the file system names it, for opening the file.
std::string FileSystemName(const QString& path);

}  // namespace platform
