#pragma once
// Reading numbers from text the way a Fortran list-directed READ does.
//
// The text is a sequence of records (lines; a carriage return counts as a
// blank, so CRLF files read alike). Each Read is one READ statement:
//   - it starts at the beginning of the record after the one where the
//     previous statement ended (the first statement at the first record), and
//     it skips the rest of its last record when its list is satisfied, so a
//     line that holds more values than a statement asks for gives only those;
//   - values are separated by blanks, tabs, a comma (with blanks around it or
//     not) or the end of a record, so one statement's values may span lines;
//   - a comma that follows a separator, or opens the statement, gives a null
//     value, which leaves its item unchanged; a slash ends the statement and
//     leaves every remaining item unchanged;
//   - r*c stands for r copies of the value c, r* for r null values;
//   - an integer is an optionally signed string of digits that fits 32 bits;
//     a real is an optionally signed number with or without a decimal point,
//     with an optional exponent: a letter E, D or Q (any case) and an optionally
//     signed integer, or a signed integer alone (1.5-3 is 1.5E-3); it reads
//     as the nearest double, a value that rounds to 0 as 0 (1E-400), and a
//     value that rounds beyond the largest double is refused (1E400).
// Number text is read in the C locale.
//
// The input is read as the statements need it, one character at a time from
// a stream: what a statement skips is passed over without being stored, so
// reading the first records of a large file costs no more than those records.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <variant>

namespace zelt {

// One item of an input list: where a value goes.
using ListTarget = std::variant<std::int32_t*, double*>;

enum class ListReadStatus {
    Ok,
    EndOfFile,  // the text ended before the list was satisfied
    BadValue,   // a field that is not a number of the item's kind
};

class ListDirectedInput {
public:
    // Reads from the stream's buffer, from its current position.
    explicit ListDirectedInput(std::istream& in);
    // Reads the text, which must outlive the reader (it is not copied).
    explicit ListDirectedInput(std::string_view text);
    ~ListDirectedInput();
    ListDirectedInput(const ListDirectedInput&) = delete;
    ListDirectedInput& operator=(const ListDirectedInput&) = delete;

    // One READ statement for the items. Items before a failure keep the
    // values read; the failing one and those after it are unchanged.
    ListReadStatus Read(std::initializer_list<ListTarget> items);

    // The line (from 1) the reading has reached: after a BadValue, the line of
    // the field that was refused.
    std::int64_t Line() const { return line_; }
    // After a BadValue: the text of the field that was refused (an r*c field
    // whole when its count r is refused, its value c alone when c is).
    const std::string& RefusedField() const { return refused_; }
    // After an EndOfFile: true when the text ended inside the statement,
    // after it had taken a value or a null for one of its items.
    bool EndedInsideStatement() const { return endedInside_; }

    // Whether anything but blanks and line ends follows the records the
    // statements so far have read: the rest of the last statement's record is
    // passed over, as the next statement would pass it, and so are the blank
    // records after it, up to the first character of another record or the
    // end of the text. A statement after it starts at that character.
    bool AnotherRecordFollows();

private:
    struct Field {
        enum class Kind { Value, Null, Slash, End } kind;
        std::string text;
    };
    Field NextField();
    void SkipBlanks();
    void SkipRecord();
    bool AtEnd() const;
    int Peek() const;  // the next character, or EOF
    void Take();       // passes over it

    std::unique_ptr<std::streambuf> view_;  // the text reader's buffer over its text
    std::streambuf* buffer_;
    bool started_ = false;      // a statement has been read before
    bool afterValue_ = false;   // a value was read and its separator not yet consumed
    std::int64_t line_ = 1;     // line ends passed over, plus one
    std::string refused_;       // the field of the last BadValue
    bool endedInside_ = false;  // the last EndOfFile came inside its statement
};

// The field parsers, exposed for their own tests: true when the whole text is
// a number of that kind.
bool ParseListInteger(std::string_view text, std::int32_t& value);
bool ParseListReal(std::string_view text, double& value);

}  // namespace zelt
