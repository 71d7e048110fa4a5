#pragma once
// Whether a text the program wrote holds numbers only: no field of it spells
// a value that is not finite. Free of any framework and of the program's
// code, so every test program and fuzz harness can use it.
#include <cctype>
#include <sstream>
#include <string>

namespace zelt_test {

// The first blank-separated field of the text that holds "nan" or "inf" in
// any case ("-nan", "INF", "Infinity", "1.#INF" and their kin), or "" when
// there is none.
inline std::string NonFiniteField(const std::string& text) {
    std::istringstream in(text);
    for (std::string field; in >> field;) {
        std::string lower = field;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos) return field;
    }
    return "";
}

}  // namespace zelt_test
