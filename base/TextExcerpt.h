#pragma once
// A text as a message quotes it: its first few dozen characters only, so that
// a message about a value of a file or a box stays one readable line however
// long the value is, and costs no more to build than those characters.
//
// Header-only and on the C++ library alone, so that the platform's
// conversions and the library's console driver quote alike.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelt_base {

// How many characters of a text a message quotes.
inline constexpr std::size_t kQuotedCharacters = 40;
// The most bytes of one character: four in UTF-8, two in GBK. An excerpt is
// thus at most 4 * 40 bytes and "...", whatever bytes the text holds.
inline constexpr std::size_t kMostCharacterBytes = 4;

// The length in bytes of the UTF-8 character at text[pos]: a lead byte and
// the continuation bytes its form announces (one after 0xC2-0xDF, two after
// 0xE0-0xEF, three after 0xF0-0xF4), as many of them as follow it. A byte
// that starts no character (a continuation byte, or one that is no lead)
// counts alone, so that a run of bytes that are not UTF-8 is as many
// characters as it has bytes.
inline std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t announced = lead >= 0xC2 && lead <= 0xDF   ? 1
                                  : lead >= 0xE0 && lead <= 0xEF ? 2
                                  : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                 : 0;
    std::size_t n = 1;
    while (n <= announced && pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// The first kQuotedCharacters characters of the text, followed by "..." when
// the text goes on; a control character is shown as '?'. charLength(text,
// pos) gives the length in bytes of the character at pos in the text's
// encoding, so a character is never cut in two; a length beyond
// kMostCharacterBytes counts as that many bytes (and one below 1 as 1), so
// that the excerpt stays short whatever the length says.
template <class CharLength>
std::string Excerpt(std::string_view text, CharLength charLength) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < kQuotedCharacters && end < text.size(); ++n)
        end += std::clamp<std::size_t>(charLength(text, end), 1, kMostCharacterBytes);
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
