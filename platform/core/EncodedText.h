#pragma once
// Texts that carry their encoding in their type. The window system takes
// UTF-8: the English texts of the engine and the shell, what a user types and
// the file system's names are Utf8Text. The program's Chinese messages are GBK
// bytes: GbkText. A text is made from bytes only by naming its encoding (the
// constructors are explicit), and one encoding becomes the other only through
// a conversion (ToUtf8, ToGbk in Gbk.h), so that a text cannot reach a message
// box of the other encoding unnoticed: the compiler refuses it.
#include <string>
#include <utility>

namespace platform {

template <class Encoding>
class EncodedText {
public:
    EncodedText() = default;
    explicit EncodedText(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }
    void clear() { bytes_.clear(); }

    EncodedText& operator+=(const EncodedText& more) {
        bytes_ += more.bytes_;
        return *this;
    }
    friend EncodedText operator+(EncodedText left, const EncodedText& right) { return left += right; }
    friend bool operator==(const EncodedText& a, const EncodedText& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const EncodedText& a, const EncodedText& b) { return a.bytes_ != b.bytes_; }

private:
    std::string bytes_;
};

struct Utf8Encoding;
struct GbkEncoding;
using Utf8Text = EncodedText<Utf8Encoding>;
using GbkText = EncodedText<GbkEncoding>;

}  // namespace platform
