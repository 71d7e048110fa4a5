#pragma once
// What every harness shares: a broken requirement ends the run with its reason
// (libFuzzer keeps the input), the input read as a plain byte stream, numbers
// drawn from it with the extreme values a caller can pass, and a working
// directory of the harness's own for the files the code under test writes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zelt_fuzz {

// Ends the run when a requirement of the code under test does not hold.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "requirement broken: %s\n", what);
    std::abort();
}

// Bitwise equality, so that an unchanged NaN counts as unchanged.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What an output holds before a call: a NaN of a payload of its own, which no
// result takes (a result is finite or not written), so that every element
// written shows.
template <class T>
T Unwritten() {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "a float or a double");
    T mark;
    if constexpr (sizeof(T) == 8) {
        const std::uint64_t bits = 0x7FF80000DEADBEEFull;
        std::memcpy(&mark, &bits, sizeof mark);
    } else {
        const std::uint32_t bits = 0x7FC0BEEFu;
        std::memcpy(&mark, &bits, sizeof mark);
    }
    return mark;
}
template <class T>
std::vector<T> Unwritten(std::size_t n) {
    return std::vector<T>(n, Unwritten<T>());
}
// Every element still holds the mark.
template <class T>
bool NoneWritten(const std::vector<T>& values) {
    for (T value : values)
        if (!SameBits(value, Unwritten<T>())) return false;
    return true;
}
// No element holds the mark any more.
template <class T>
bool AllWritten(const std::vector<T>& values) {
    for (T value : values)
        if (SameBits(value, Unwritten<T>())) return false;
    return true;
}

template <class T>
bool AllFinite(const T* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}
template <class T>
bool AllFinite(const std::vector<T>& values) {
    return AllFinite(values.data(), values.size());
}

// The fuzzer's input, consumed from the front; an exhausted input gives zeros.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // An integer in lo..hi (inclusive).
    int Between(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    double RawDouble() {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= static_cast<std::uint64_t>(Byte()) << (8 * k);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A value of the kind its first byte selects: zero of either sign, NaN,
    // infinities, the largest doubles, subnormals, values near 1e±155 and
    // 1e-170 (where squares leave the double range), any bit pattern, or an
    // ordinary value m × 10^e with |m| < 1 and e in -8..8.
    double Value() {
        const std::uint8_t kind = Byte();
        const double sign = (kind & 0x80) ? -1.0 : 1.0;
        {
            switch (kind & 0x0F) {
            case 1:
                return std::numeric_limits<double>::quiet_NaN();
            case 2:
                return sign * std::numeric_limits<double>::infinity();
            case 3:
                return sign * 1e308;
            case 4:
                return sign * std::numeric_limits<double>::max();
            case 5:
                return sign * std::numeric_limits<double>::denorm_min() * (1 + Byte());
            case 6:
                return sign * 1e-170 * (1 + Byte());
            case 7:
                return sign * 1e155 * (1 + Byte());
            case 8:
                return RawDouble();
            default:
                break;
            }
        }
        switch (kind & 0x0F) {
        case 0:
            return 0.0;
        case 9:
            return -0.0;
        default: {
            const int mantissa = static_cast<std::int16_t>(Byte() | (Byte() << 8));
            const int exponent = static_cast<int>(Byte() % 17) - 8;
            return sign * (mantissa / 32768.0) * std::pow(10.0, exponent);
        }
        }
    }
    float SingleValue() { return static_cast<float>(Value()); }

    // Everything not consumed yet, as text.
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return rest;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Runs the code under test in a temporary directory of the harness's own, for
// the files it writes under fixed names, and returns to the fuzzer's working
// directory afterwards (its corpus and artifact paths may be relative). The
// directory is made on first use and removed at exit.
class InScratchDirectory {
public:
    InScratchDirectory() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(Directory()); }
    ~InScratchDirectory() { std::filesystem::current_path(previous_); }
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    static const std::filesystem::path& Directory() {
        // Never destroyed, so that the removal at exit can still name it.
        static const std::filesystem::path* const dir = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "zelt-fuzz-XXXXXX").string();
            Require(mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
            return new std::filesystem::path(pattern);
        }();
        static const bool removedAtExit = std::atexit([] {
                                              std::error_code ignored;
                                              std::filesystem::remove_all(*dir, ignored);
                                          }) == 0;
        (void)removedAtExit;
        return *dir;
    }

    std::filesystem::path previous_;
};

inline void WriteWholeFile(const char* name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
    Require(static_cast<bool>(out), "the scratch file is written");
}

inline bool ReadWholeFile(const char* name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

}  // namespace zelt_fuzz
