#pragma once
// Text in the GBK code page: the Chinese texts of the program's files and
// messages are GBK bytes. Characters are one byte (below 0x81) or a lead byte
// 0x81..0xFE followed by a trail byte 0x40..0xFE other than 0x7F; bytes are
// taken as unsigned. Conversion to UTF-8 is for display only: files are read,
// compared and written as GBK bytes.
#include "platform/core/EncodedText.h"

#include <cstddef>
#include <string>

namespace platform {

// Length (1 or 2) of the character that starts at text[pos].
std::size_t GbkCharLength(const std::string& text, std::size_t pos);

// Position of `needle` in `text`, matched only where a character starts (a
// byte pair inside a two-byte character never matches); npos when absent.
std::size_t GbkFind(const std::string& text, const std::string& needle);
bool GbkContains(const std::string& text, const std::string& needle);

// GBK to UTF-8; a byte that starts no valid character becomes U+FFFD.
Utf8Text ToUtf8(const GbkText& gbk);
// UTF-8 to GBK; a character GBK cannot hold becomes '?'.
GbkText ToGbk(const Utf8Text& utf8);

}  // namespace platform
