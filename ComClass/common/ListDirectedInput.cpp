/*
 * Reads list-directed input statements one character at a time from a stream buffer, either a
 * stream's own or a view of a text. NextField splits the input into values, nulls, slashes and the
 * end. Read hands those fields to its targets in order and expands r*c repeat counts, and Assign
 * converts each value through ParseListInteger or ParseListReal. Each Read begins on a fresh
 * record, and started_ and afterValue_ carry that state from one call to the next.
 */
#include "ComClass/common/ListDirectedInput.h"

#include "base/DecimalText.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

namespace zelt {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool EndsField(char c) { return IsBlank(c) || c == ',' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q'; }

// Appends the digits at text[i...] to out; returns how many there were.
std::size_t TakeDigits(std::string_view text, std::size_t& i, std::string& out) {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) out += text[i++];
    return i - start;
}

bool Assign(const ListTarget& target, std::string_view text) {
    // A target is written only after its value parses, so a refused value leaves the target as it
    // was.
    if (const auto* integer = std::get_if<std::int32_t*>(&target)) {
        std::int32_t value;
        if (!ParseListInteger(text, value)) return false;
        **integer = value;
        return true;
    }
    double value;
    if (!ParseListReal(text, value)) return false;
    *std::get<double*>(target) = value;
    return true;
}

}  // namespace

bool ParseListInteger(std::string_view text, std::int32_t& value) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // from_chars reads '-' but not '+', so one '+' is stripped and a sign after it, as in "+-5",
    // is refused; values beyond 32 bits fail with a range error.
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseListReal(std::string_view text, double& value) {
    // Rewritten into the unsigned form every reader of numbers shares:
    // mantissa, 'e', exponent; the sign is put back on the value.
    std::string number;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t digits = TakeDigits(text, i, number);
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        digits += TakeDigits(text, i, number);
    }
    // At least one digit before or after the point is required, so "." and "-" are refused.
    if (digits == 0) return false;
    if (i < text.size()) {
        if (IsExponentLetter(text[i])) ++i;
        else if (text[i] != '+' && text[i] != '-') return false;
        number += 'e';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
        if (TakeDigits(text, i, number) == 0 || i != text.size()) return false;
    }
    double magnitude = 0.0;
    if (!zelt_base::ReadUnsignedDecimal(number, magnitude)) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

namespace {

// A read-only stream buffer over a text that it does not own.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view text) {
        // The buffer only reads: the get area never writes through the pointer.
        char* first = const_cast<char*>(text.data());
        // The buffer points into the text, so the text must stay alive while this input reads it.
        setg(first, first, first + text.size());
    }
};

constexpr int kEnd = std::char_traits<char>::eof();

}  // namespace

ListDirectedInput::ListDirectedInput(std::istream& in) : buffer_(in.rdbuf()) {}

ListDirectedInput::ListDirectedInput(std::string_view text)
    : view_(std::make_unique<ViewBuffer>(text)), buffer_(view_.get()) {}

ListDirectedInput::~ListDirectedInput() = default;

int ListDirectedInput::Peek() const { return buffer_ ? buffer_->sgetc() : kEnd; }

void ListDirectedInput::Take() {
    // Take is called only after Peek has shown a character, so buffer_ is not null here.
    if (buffer_->sbumpc() == '\n') ++line_;
}

bool ListDirectedInput::AtEnd() const { return Peek() == kEnd; }

// Blanks and record ends between fields.
void ListDirectedInput::SkipBlanks() {
    // Line ends count as blanks here, so a statement's fields may continue over several records.
    for (int c = Peek(); c != kEnd && (c == '\n' || IsBlank(static_cast<char>(c))); c = Peek()) Take();
}

// The rest of the current record and its line end.
void ListDirectedInput::SkipRecord() {
    for (int c = Peek(); c != kEnd; c = Peek()) {
        Take();
        if (c == '\n') return;
    }
}

bool ListDirectedInput::AnotherRecordFollows() {
    // The rest of a started statement's record is dropped, and clearing started_ keeps the next
    // Read from skipping another record.
    if (started_) SkipRecord();
    // The next statement starts where this one has stopped.
    started_ = false;
    SkipBlanks();
    return !AtEnd();
}

ListDirectedInput::Field ListDirectedInput::NextField() {
    SkipBlanks();
    if (AtEnd()) return {Field::Kind::End, {}};
    char c = static_cast<char>(Peek());
    if (c == ',') {
        // A comma without a value before it is a null value; it is left in
        // place to serve as that null's separator.
        if (!afterValue_) {
            afterValue_ = true;
            return {Field::Kind::Null, {}};
        }
        Take();
        afterValue_ = false;
        SkipBlanks();
        if (AtEnd()) return {Field::Kind::End, {}};
        c = static_cast<char>(Peek());
        // A second comma right after a separating comma is a null: 5,,7 gives 5, a null and 7.
        if (c == ',') {
            afterValue_ = true;
            return {Field::Kind::Null, {}};
        }
    }
    if (c == '/') {
        Take();
        return {Field::Kind::Slash, {}};
    }
    std::string text;
    // A value ends at a blank, comma, slash, line end or the end of input; the comma or slash
    // stays in place for the next call.
    for (int d = Peek(); d != kEnd && d != '\n' && !EndsField(static_cast<char>(d)); d = Peek()) {
        text += static_cast<char>(d);
        Take();
    }
    afterValue_ = true;
    return {Field::Kind::Value, std::move(text)};
}

ListReadStatus ListDirectedInput::Read(std::initializer_list<ListTarget> items) {
    // Each statement starts on a new record, so whatever the previous one left on its record is
    // skipped.
    if (started_) SkipRecord();
    started_ = true;
    afterValue_ = false;

    Field repeated{Field::Kind::Null, {}};
    std::int32_t repeats = 0;  // copies of `repeated` still to hand out
    for (const ListTarget& item : items) {
        Field field = repeated;
        if (repeats > 0) {
            --repeats;
        } else {
            field = NextField();
            const std::size_t star = field.kind == Field::Kind::Value ? field.text.find('*') : std::string::npos;
            if (star != std::string::npos) {
                const std::string_view count = std::string_view(field.text).substr(0, star);
                // The count must be a plain positive integer: "3*1.5" gives three copies of 1.5
                // and "2*" gives two nulls, while "*5", "0*5" and "+2*5" are refused.
                if (count.empty() || !IsDigit(count.front()) || !ParseListInteger(count, repeats) || repeats < 1) {
                    refused_ = field.text;
                    return ListReadStatus::BadValue;
                }
                std::string value = field.text.substr(star + 1);
                repeated = value.empty() ? Field{Field::Kind::Null, {}} : Field{Field::Kind::Value, std::move(value)};
                field = repeated;
                // This field is the first copy, so one fewer remains; copies left over at the end
                // of the list are dropped when Read returns.
                --repeats;
            }
        }
        switch (field.kind) {
        case Field::Kind::End:
            // endedInside_ tells whether the end came after the first item, when earlier items may
            // already hold values.
            endedInside_ = &item != items.begin();
            return ListReadStatus::EndOfFile;
        case Field::Kind::Slash:
            // A slash ends the statement early and leaves the remaining targets unchanged.
            return ListReadStatus::Ok;
        case Field::Kind::Null:
            break;
        case Field::Kind::Value:
            if (!Assign(item, field.text)) {
                // refused_ keeps the text that failed, while earlier items keep the values already
                // assigned.
                refused_ = field.text;
                return ListReadStatus::BadValue;
            }
            break;
        }
    }
    return ListReadStatus::Ok;
}

}  // namespace zelt
