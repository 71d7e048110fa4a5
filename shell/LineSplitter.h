#pragma once
// Text lines of the shell's files: reading a line, trimming it, cutting it into
// fields, and writing a line of numbers. Lines are GBK bytes; bytes count as
// unsigned, so the bytes of Chinese characters are never taken for blanks.
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace zelt {

// Reads the next whole line (any length) without its line end, a line feed
// with an optional carriage return before it; false at the end of the input.
bool ReadTextLine(std::istream& in, std::string& line);

// The text without leading and trailing characters of code 32 or below.
std::string TrimBlanks(const std::string& text);

// Clears `fields`, then appends the fields of `line` in order. Fields are
// separated by any run of line feeds, carriage returns, blanks, commas, tabs
// and full-width commas (GBK A3 AC, recognised only as a whole character), and
// are trimmed; a line of separators alone gives none.
void SplitFields(const std::string& line, std::vector<std::string>& fields);
std::vector<std::string> SplitFields(const std::string& line);

// A field as a number by the platform's conversions (StrToFloat, StrToSingle,
// StrToInt). A field that is no number raises platform::EConvertError, whose
// message quotes the field's first characters (platform::NotAValue), cut
// between GBK characters and converted to UTF-8, as the window shows the
// messages of exceptions.
double FieldToFloat(const std::string& field);
float FieldToSingle(const std::string& field);
int FieldToInt(const std::string& field);

// Writes the numbers in the stream's default form (%g) separated by
// `separator`, then a line feed.
void WriteNumberLine(std::ostream& out, std::initializer_list<double> values, const char* separator);

}  // namespace zelt
