/*
 * Builds free-format records as strings. Each number goes through Number, which prints the value
 * in scientific form with a chosen count of significant digits, and each record joins its items
 * with single blanks and ends with a line end.
 */
#include "ComClass/common/FreeFormat.h"

#include <charconv>
#include <cmath>

namespace zelt {

namespace {

std::string Number(double value, int significant) {
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : " Infinity";
    char buffer[48];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significant - 1);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    // The blank takes the place of the sign, so together with the separator two blanks stand
    // before each non-negative value.
    if (text[0] != '-') text.insert(text.begin(), ' ');
    return text;
}

template <class Real>
std::string Values(const Real* first, std::size_t count, std::size_t stride) {
    std::string record;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) record += ' ';
        record += FreeNumber(first[i * stride]);
    }
    record += '\n';
    return record;
}

}  // namespace

std::string FreeNumber(double value) { return Number(value, 17); }
// A float widened to double keeps its exact value, so 9 digits of the double are 9 digits of the
// float.
std::string FreeNumber(float value) { return Number(value, 9); }

void FreeItem::AppendTo(std::string& record) const {
    switch (kind_) {
    case Kind::Integer:
        record += std::to_string(integer_);
        break;
    case Kind::Double:
        record += FreeNumber(real_);
        break;
    case Kind::Float:
        // real_ holds the float exactly, so the cast back recovers it.
        record += FreeNumber(static_cast<float>(real_));
        break;
    case Kind::Text:
        record += text_;
        break;
    }
}

std::string FreeRecord(std::initializer_list<FreeItem> items) {
    std::string record;
    bool first = true;
    for (const FreeItem& item : items) {
        if (!first) record += ' ';
        first = false;
        item.AppendTo(record);
    }
    record += '\n';
    return record;
}

std::string FreeValues(const double* first, std::size_t count, std::size_t stride) {
    return Values(first, count, stride);
}

std::string FreeValues(const float* first, std::size_t count, std::size_t stride) {
    return Values(first, count, stride);
}

}  // namespace zelt
