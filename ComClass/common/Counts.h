#pragma once
// Checking the counts a caller passes to the library.
//
// Counts arrive as 32-bit integers and the caller's arrays are indexed with
// them, so a matrix of more than 2^31 - 1 elements cannot be addressed. A call
// is usable when every count is at least 1 and every matrix it sizes has an
// element count that fits in 32 bits. Element counts and offsets are then
// computed in size_t.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace zelt {

struct Shape {
    std::int32_t rows;
    std::int32_t cols;
};

// True when every listed rows x cols shape has both counts >= 1 and at most
// 2^31 - 1 elements; list a vector of n elements as {n, 1}.
inline bool ValidShapes(std::initializer_list<Shape> shapes) noexcept {
    for (const Shape& s : shapes) {
        if (s.rows < 1 || s.cols < 1) return false;
        if (static_cast<std::int64_t>(s.rows) * s.cols > INT32_MAX) return false;
    }
    return true;
}

// Number of elements of a rows x cols matrix.
inline std::size_t Elements(std::int32_t rows, std::int32_t cols) noexcept {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

}  // namespace zelt
