#include "shell/LineSplitter.h"

#include "platform/core/Conversions.h"
#include "platform/core/Gbk.h"

#include "base/TextExcerpt.h"

#include <istream>
#include <ostream>

namespace zelt {
namespace {

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Length of the separator character at `pos`, 0 when it starts no separator.
std::size_t SeparatorLength(const std::string& s, std::size_t pos) {
    const std::size_t length = platform::GbkCharLength(s, pos);
    if (length == 2) return s.compare(pos, 2, "\xa3\xac") == 0 ? 2 : 0;
    switch (s[pos]) {
    case '\n':
    case '\r':
    case ' ':
    case ',':
    case '\t':
        return 1;
    default:
        return 0;
    }
}

// The value of a GBK field as `read` reads it, or the conversion error of a
// field that is no value of the kind: the field is quoted by its first
// characters, cut between GBK characters, before the message is built from
// it in UTF-8, so that neither costs more than those characters.
template <class Value, class Read>
Value ConvertField(const std::string& field, Read read, const char* kind) {
    Value value{};
    if (read(field, value)) return value;
    const auto gbkLength = [&field](std::string_view, std::size_t pos) { return platform::GbkCharLength(field, pos); };
    throw platform::NotAValue(platform::ToUtf8(platform::GbkText(zelt_base::Excerpt(field, gbkLength))).Bytes(), kind);
}

bool ReadInt(const std::string& field, int& value) {
    return platform::ReadInteger(field, value) == platform::IntegerReading::Value;
}

}  // namespace

bool ReadTextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string TrimBlanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsControlOrBlank(text[b])) ++b;
    while (e > b && IsControlOrBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

void SplitFields(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    const std::string s = "," + TrimBlanks(line) + ",";
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (const std::size_t separator = SeparatorLength(s, pos)) {
            pos += separator;
            continue;
        }
        const std::size_t start = pos;
        while (pos < s.size() && SeparatorLength(s, pos) == 0) pos += platform::GbkCharLength(s, pos);
        fields.push_back(TrimBlanks(s.substr(start, pos - start)));
    }
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    SplitFields(line, fields);
    return fields;
}

double FieldToFloat(const std::string& field) {
    return ConvertField<double>(field, platform::ReadFloat, "floating point");
}

float FieldToSingle(const std::string& field) {
    return ConvertField<float>(field, platform::ReadSingle, "floating point");
}

int FieldToInt(const std::string& field) { return ConvertField<int>(field, ReadInt, "integer"); }

void WriteNumberLine(std::ostream& out, std::initializer_list<double> values, const char* separator) {
    const char* between = "";
    for (double value : values) {
        out << between << platform::StreamNumber(value);
        between = separator;
    }
    out << '\n';
}

}  // namespace zelt
