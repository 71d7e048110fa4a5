/*
 * Walks GBK text character by character using the lead and trail byte ranges, searches it only at
 * character starts, and converts between GBK and UTF-8 through iconv. Each conversion opens its
 * own Converter, which appends a replacement at any sequence iconv rejects, skips past it and
 * carries on, so a conversion never stops early.
 */
#include "platform/core/Gbk.h"

#include "base/TextExcerpt.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure, which ok() tests; copying is deleted so the
    // descriptor is closed once.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; at a sequence it cannot convert it appends `replacement`
    // and skips `skip(in, pos)` bytes.
    template <typename Skip>
    std::string Run(const std::string& in, const std::string& replacement, Skip skip) {
        std::string out;
        // A descriptor that failed to open gives an empty result.
        if (!ok()) return out;
        // Up to four output bytes per input byte plus slack; should the output still fill, iconv
        // stops with E2BIG after writing what fitted, which is appended before the loop resumes.
        std::vector<char> buffer(4 * in.size() + 16);
        std::size_t pos = 0;
        while (pos < in.size()) {
            char* src = const_cast<char*>(in.data()) + pos;
            std::size_t srcLeft = in.size() - pos;
            char* dst = buffer.data();
            std::size_t dstLeft = buffer.size();
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
            // iconv moves the source pointer past what it consumed, so the position follows from
            // the bytes still left.
            pos = in.size() - srcLeft;
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                // An invalid sequence, or an incomplete one at the end, gets the replacement; the
                // skip must return at least 1 for the loop to advance, and the reset clears any
                // shift state.
                out += replacement;
                pos += skip(in, pos);
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

// A lead byte at the end, or one followed by a non-trail byte, counts as a one-byte character.
std::size_t GbkCharLength(const std::string& text, std::size_t pos) {
    if (pos + 1 < text.size() && IsLead(static_cast<unsigned char>(text[pos])) &&
        IsTrail(static_cast<unsigned char>(text[pos + 1])))
        return 2;
    return 1;
}

std::size_t GbkFind(const std::string& text, const std::string& needle) {
    if (needle.empty()) return 0;
    // Stepping by character length skips the middle of two-byte characters, so in "\xB0\xA1" a
    // needle starting "\xA1" is never tested at offset 1; an empty needle is found at 0.
    for (std::size_t pos = 0; pos + needle.size() <= text.size(); pos += GbkCharLength(text, pos))
        if (text.compare(pos, needle.size(), needle) == 0) return pos;
    return std::string::npos;
}

bool GbkContains(const std::string& text, const std::string& needle) {
    return GbkFind(text, needle) != std::string::npos;
}

Utf8Text ToUtf8(const GbkText& gbk) {
    Converter converter("UTF-8", "GBK");
    return Utf8Text(
        converter.Run(gbk.Bytes(), "\xEF\xBF\xBD", [](const std::string&, std::size_t) { return std::size_t{1}; }));
}

GbkText ToGbk(const Utf8Text& utf8) {
    Converter converter("GBK", "UTF-8");
    // A rejected sequence is skipped by the length zelt_base::Utf8CharLength gives at that
    // position and written as '?'.
    return GbkText(converter.Run(utf8.Bytes(), "?", zelt_base::Utf8CharLength));
}

}  // namespace platform
