#include "ComClass/common/ListDirectedInput.h"

#include <charconv>
#include <system_error>

namespace zelt {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool EndsField(char c) { return IsBlank(c) || c == ',' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}

// Appends the digits at text[i...] to out; returns how many there were.
std::size_t TakeDigits(std::string_view text, std::size_t& i, std::string& out) {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) out += text[i++];
    return i - start;
}

bool Assign(const ListTarget& target, std::string_view text) {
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
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseListReal(std::string_view text, double& value) {
    // Rewritten into the form from_chars reads: sign, mantissa, 'e', exponent.
    std::string number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    std::size_t digits = TakeDigits(text, i, number);
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        digits += TakeDigits(text, i, number);
    }
    if (digits == 0) return false;
    if (i < text.size()) {
        if (IsExponentLetter(text[i]))
            ++i;
        else if (text[i] != '+' && text[i] != '-')
            return false;
        number += 'e';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
        if (TakeDigits(text, i, number) == 0 || i != text.size()) return false;
    }
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    return result.ec == std::errc() && result.ptr == number.data() + number.size();
}

ListDirectedInput::ListDirectedInput(std::string_view text) {
    for (;;) {
        const std::size_t end = text.find('\n');
        records_.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

bool ListDirectedInput::AtEnd() const { return record_ >= records_.size(); }

// Blanks and record ends between fields.
void ListDirectedInput::SkipBlanks() {
    while (!AtEnd()) {
        const std::string_view record = records_[record_];
        if (column_ >= record.size()) {
            ++record_;
            column_ = 0;
        } else if (IsBlank(record[column_])) {
            ++column_;
        } else {
            return;
        }
    }
}

ListDirectedInput::Field ListDirectedInput::NextField() {
    SkipBlanks();
    if (AtEnd()) return {Field::Kind::End, {}};
    char c = records_[record_][column_];
    if (c == ',') {
        // A comma without a value before it is a null value; it is left in
        // place to serve as that null's separator.
        if (!afterValue_) {
            afterValue_ = true;
            return {Field::Kind::Null, {}};
        }
        ++column_;
        afterValue_ = false;
        SkipBlanks();
        if (AtEnd()) return {Field::Kind::End, {}};
        c = records_[record_][column_];
        if (c == ',') {
            afterValue_ = true;
            return {Field::Kind::Null, {}};
        }
    }
    if (c == '/') {
        ++column_;
        return {Field::Kind::Slash, {}};
    }
    const std::string_view record = records_[record_];
    const std::size_t start = column_;
    while (column_ < record.size() && !EndsField(record[column_])) ++column_;
    afterValue_ = true;
    return {Field::Kind::Value, record.substr(start, column_ - start)};
}

ListReadStatus ListDirectedInput::Read(std::initializer_list<ListTarget> items) {
    if (started_) {
        ++record_;
        column_ = 0;
    }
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
            const std::size_t star = field.kind == Field::Kind::Value ? field.text.find('*') : std::string_view::npos;
            if (star != std::string_view::npos) {
                const std::string_view count = field.text.substr(0, star);
                if (count.empty() || !IsDigit(count.front()) || !ParseListInteger(count, repeats) || repeats < 1)
                    return ListReadStatus::BadValue;
                const std::string_view value = field.text.substr(star + 1);
                repeated = value.empty() ? Field{Field::Kind::Null, {}} : Field{Field::Kind::Value, value};
                field = repeated;
                --repeats;
            }
        }
        switch (field.kind) {
        case Field::Kind::End:
            return ListReadStatus::EndOfFile;
        case Field::Kind::Slash:
            return ListReadStatus::Ok;
        case Field::Kind::Null:
            break;
        case Field::Kind::Value:
            if (!Assign(item, field.text)) return ListReadStatus::BadValue;
            break;
        }
    }
    return ListReadStatus::Ok;
}

}  // namespace zelt
