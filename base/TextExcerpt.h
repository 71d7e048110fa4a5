#pragma once
// A text as a message quotes it: its first few dozen characters only, so that
// a message about a value of a file or a box stays one readable line however
// long the value is, and costs no more to build than those characters.
//
// Header-only and on the C++ library alone, so that the platform's
// conversions and the library's console driver quote alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace zelt_base {

// How many characters of a text a message quotes.
inline constexpr std::size_t kQuotedCharacters = 40;

// The length in bytes of the UTF-8 character at text[pos]: its first byte and
// the continuation bytes after it (a byte that starts no character counts
// alone).
inline std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    std::size_t n = 1;
    while (pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// The first kQuotedCharacters characters of the text, followed by "..." when
// the text goes on; a control character is shown as '?'. charLength(text,
// pos) gives the length in bytes of the character at pos in the text's
// encoding, so a character is never cut in two.
template <class CharLength>
std::string Excerpt(std::string_view text, CharLength charLength) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < kQuotedCharacters && end < text.size(); ++n) end += charLength(text, end);
    if (end > text.size()) end = text.size();
    std::string shown(text.substr(0, end));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (end < text.size()) shown += "...";
    return shown;
}

// The same for a text in UTF-8 (ASCII included).
inline std::string Excerpt(std::string_view text) { return Excerpt(text, Utf8CharLength); }

}  // namespace zelt_base
