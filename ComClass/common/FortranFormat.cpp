/*
 * Parses a format text once into a tree of nodes and then edits output lists against that tree.
 * Parser throws std::invalid_argument on any error, and the constructor also finds the reversion
 * point, the index of the last outer group. Write drives a Control, which walks the nodes,
 * consumes the items in order and builds the current record. Write restarts the Control from the
 * reversion point for each continued record. EditExponent, EditFixed and EditText convert each
 * single item and can also be called on their own.
 */
#include "ComClass/common/FortranFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace zelt {

namespace {

using Node = FortranFormat::Node;

// A text right-aligned in a field of the given width, or asterisks when it
// does not fit.
std::string RightAligned(const std::string& text, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    // A field too narrow for its text becomes width asterisks, so the record keeps its column
    // layout.
    if (text.size() > w) return std::string(w, '*');
    return std::string(w - text.size(), ' ') + text;
}

// NaN and infinities, as Fortran writes them; empty for finite values.
std::string NonFinite(double value, int width) {
    if (std::isnan(value)) return "NaN";
    if (!std::isinf(value)) return "";
    // The long spelling is used only when the field holds it: "-Infinity" needs 9 characters and
    // "Infinity" needs 8.
    if (value < 0) return width >= 9 ? "-Infinity" : "-Inf";
    return width >= 8 ? "Infinity" : "Inf";
}

// ---- parsing ---------------------------------------------------------------

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<Node> Format() {
        SkipBlanks();
        Expect('(');
        std::vector<Node> list = List();
        SkipBlanks();
        if (pos_ != text_.size()) Fail("text after the closing parenthesis");
        return list;
    }

private:
    // Items up to and including the closing parenthesis of the current level.
    std::vector<Node> List() {
        std::vector<Node> list;
        for (;;) {
            list.push_back(Item());
            SkipBlanks();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            Expect(')');
            return list;
        }
    }

    Node Item() {
        SkipBlanks();
        // -1 marks a missing count, so that an explicit 0 can still be refused at the end of Item.
        const int count = Number(-1);
        SkipBlanks();
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(Peek())));
        Node node;
        if (c == '(') {
            ++pos_;
            node.kind = Node::Kind::Group;
            node.repeat = count < 0 ? 1 : count;
            node.children = List();
        } else if (c == 'X') {
            ++pos_;
            node.kind = Node::Kind::Blanks;
            node.width = count < 0 ? 1 : count;
        } else if (c == 'E' || c == 'D' || c == 'F') {
            ++pos_;
            node.kind = c == 'F' ? Node::Kind::Fixed : Node::Kind::Exponent;
            node.letter = c;
            node.repeat = count < 0 ? 1 : count;
            // A missing width reads as 0 and a missing decimal count as -1, so both fail the check
            // below; E and D also need at least one digit after the point.
            node.width = Number(0);
            Expect('.');
            node.decimals = Number(-1);
            if (node.width < 1 || node.decimals < 0 || (c != 'F' && node.decimals < 1))
                Fail("bad field of an E, D or F descriptor");
        } else if (c == 'A') {
            ++pos_;
            node.kind = Node::Kind::Text;
            node.repeat = count < 0 ? 1 : count;
            node.width = Number(0);
        } else {
            Fail("unknown edit descriptor");
        }
        // The check follows every kind of descriptor, so "0X" and "0(...)" are refused too.
        if (count == 0) Fail("a repeat count of 0");
        return node;
    }

    // A run of digits, or the fallback when there is none.
    int Number(int fallback) {
        SkipBlanks();
        const std::size_t start = pos_;
        long value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            // The cap keeps the running value far from int overflow; any count above 100000 is
            // refused.
            if (value > 100000) Fail("number too large");
            ++pos_;
        }
        return pos_ == start ? fallback : static_cast<int>(value);
    }

    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    void Expect(char c) {
        SkipBlanks();
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::invalid_argument("format \"" + std::string(text_) + "\": " + why);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool HasData(const std::vector<Node>& list, std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i) {
        const Node& n = list[i];
        // A group holds data when any of its children does; every node other than X is a data
        // descriptor.
        if (n.kind == Node::Kind::Group ? HasData(n.children, 0) : n.kind != Node::Kind::Blanks) return true;
    }
    return false;
}

// ---- format control --------------------------------------------------------

class Control {
public:
    explicit Control(const std::vector<FormatItem>& items) : items_(items) {}

    // Runs the list from the given node; false when control stopped at a data
    // descriptor with no item left.
    bool Run(const std::vector<Node>& list, std::size_t from) {
        for (std::size_t i = from; i < list.size(); ++i) {
            const Node& node = list[i];
            if (node.kind == Node::Kind::Blanks) {
                // Blanks are appended even after the last item, until control meets a data
                // descriptor with nothing left: with (1X,E12.5,2X) and one value, the record ends
                // with the two blanks.
                record_.append(static_cast<std::size_t>(node.width), ' ');
                continue;
            }
            for (int r = 0; r < node.repeat; ++r) {
                if (node.kind == Node::Kind::Group) {
                    // A false from a nested group stops the whole statement, not only the group.
                    if (!Run(node.children, 0)) return false;
                    continue;
                }
                if (Exhausted()) return false;
                record_ += Edit(node, items_[next_++]);
            }
        }
        return true;
    }

    bool Exhausted() const { return next_ >= items_.size(); }

    void EndRecord() {
        out_ += record_;
        out_ += '\n';
        record_.clear();
    }

    std::string Take() { return std::move(out_); }

private:
    static std::string Edit(const Node& node, const FormatItem& item) {
        if (node.kind == Node::Kind::Text) {
            const std::string* text = std::get_if<std::string>(&item);
            // A type mismatch throws; the diagnostic file's Put catches it and drops the whole
            // statement.
            if (!text) throw std::invalid_argument("a number for an A descriptor");
            return EditText(*text, node.width);
        }
        const double* value = std::get_if<double>(&item);
        if (!value) throw std::invalid_argument("a text for a numeric descriptor");
        if (node.kind == Node::Kind::Fixed) return EditFixed(*value, node.width, node.decimals);
        return EditExponent(*value, node.width, node.decimals, node.letter);
    }

    const std::vector<FormatItem>& items_;
    std::size_t next_ = 0;
    std::string record_;
    std::string out_;
};

}  // namespace

FortranFormat::FortranFormat(std::string_view text) : nodes_(Parser(text).Format()) {
    // A continued record starts at the last group of the outer level.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].kind == Node::Kind::Group) reversion_ = i;
    // Without a data descriptor from the reversion point on, a continued record would consume
    // nothing and Write would never finish.
    if (!HasData(nodes_, 0) || !HasData(nodes_, reversion_))
        throw std::invalid_argument("format \"" + std::string(text) + "\": no data descriptor to repeat");
}

std::string FortranFormat::Write(const std::vector<FormatItem>& items) const {
    Control control(items);
    // Every pass from the reversion point holds a data descriptor (checked at
    // construction), so each continued record consumes at least one item.
    for (std::size_t from = 0; control.Run(nodes_, from) && !control.Exhausted(); from = reversion_)
        control.EndRecord();
    // The last record is ended here whether control stopped at an unfilled descriptor or at the
    // final parenthesis, so even an empty list gives one record: (1X,E12.5) with no items writes
    // one blank and a line end.
    control.EndRecord();
    return control.Take();
}

std::string FortranFormat::WriteValues(const double* first, std::size_t count, std::size_t stride) const {
    std::vector<FormatItem> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) items.emplace_back(first[i * stride]);
    return Write(items);
}

std::string EditExponent(double value, int width, int decimals, char letter) {
    if (width < 1) return "";
    // With no digits there is no mantissa to write, so the field is all asterisks; formats parsed
    // above never reach this, since they refuse E and D without decimals.
    if (decimals < 1) return std::string(static_cast<std::size_t>(width), '*');
    if (std::string special = NonFinite(value, width); !special.empty()) return RightAligned(special, width);

    // value = 0.d1 d2 ... dd x 10^exponent, the digits correctly rounded.
    std::string digits;
    int exponent = 0;
    if (value == 0) {
        // Zero gets d zeros and exponent 0, written 0.000E+00 for d = 3.
        digits.assign(static_cast<std::size_t>(decimals), '0');
    } else {
        std::string buffer(static_cast<std::size_t>(decimals) + 32, '\0');
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                          std::chars_format::scientific, decimals - 1);
        const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
        const std::size_t e = text.find('e');
        digits = std::string(1, text[0]);
        // The digits are the first character and the ones between the point and 'e'; with d = 1
        // there is no point.
        if (decimals > 1) digits += text.substr(2, e - 2);
        // "e+XX" or "e-XXX": the exponent of d.ddd, one less than that of 0.dddd.
        const char* p = text.data() + e + 2;
        std::from_chars(p, text.data() + text.size(), exponent);
        // Adding 1 turns d.ddd x 10^e into 0.dddd x 10^(e+1): "1.2346e+02" becomes 0.12346 x 10^3,
        // written 0.12346E+03.
        exponent = (text[e + 1] == '-' ? -exponent : exponent) + 1;
    }

    const int magnitude = std::abs(exponent);
    // An exponent of more than three digits cannot be written in either form, so the field becomes
    // asterisks.
    if (magnitude > 999) return std::string(static_cast<std::size_t>(width), '*');
    std::string tail;
    if (magnitude <= 99) tail += letter;  // a three-digit exponent takes the letter's place
    tail += exponent < 0 ? '-' : '+';
    const std::string number = std::to_string(magnitude);
    // The exponent is padded to two digits, or to three when the letter was dropped: 5 becomes
    // E+05 and -100 becomes -100.
    tail += std::string((magnitude <= 99 ? 2 : 3) - number.size(), '0') + number;

    // value < 0 is false for a negative zero, so it is written without a sign.
    const std::string sign = value < 0 ? "-" : "";
    std::string field = sign + "0." + digits + tail;
    // Leaving out the leading zero saves one character: -0.12346E+03 (12 characters) becomes
    // -.12346E+03 (11) in an E11.5 field; if it still does not fit, RightAligned writes asterisks.
    if (field.size() > static_cast<std::size_t>(width)) field = sign + "." + digits + tail;
    return RightAligned(field, width);
}

std::string EditFixed(double value, int width, int decimals) {
    if (width < 1) return "";
    if (std::string special = NonFinite(value, width); !special.empty()) return RightAligned(special, width);
    // to_chars keeps the sign of a negative zero, so it is replaced by plain zero first.
    if (value == 0) value = 0.0;  // no sign for a negative zero

    // 330 characters cover the 309 integer digits of the largest double plus the sign and the
    // point.
    std::string buffer(static_cast<std::size_t>(decimals) + 330, '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    std::string field(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    // With no decimals, to_chars writes no point, which the F edit keeps: 12.0 in F4.0 becomes "
    // 12.".
    if (decimals == 0) field += '.';
    if (field.size() > static_cast<std::size_t>(width)) {
        // The zero before the point is optional.
        if (field.rfind("0.", 0) == 0) field.erase(0, 1);
        else if (field.rfind("-0.", 0) == 0) field.erase(1, 1);
    }
    return RightAligned(field, width);
}

std::string EditText(std::string_view text, int width) {
    if (width <= 0) return std::string(text);
    const std::size_t w = static_cast<std::size_t>(width);
    // A text at least as long as the field is cut to its first w characters and is never written
    // as asterisks.
    if (text.size() >= w) return std::string(text.substr(0, w));
    return std::string(w - text.size(), ' ') + std::string(text);
}

}  // namespace zelt
