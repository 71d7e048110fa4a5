#pragma once
// A view of a column-major matrix with the library's 1-based indices: element
// (i, j) of a matrix with `rows` rows is data[(i-1) + (j-1)*rows], the offset
// computed in size_t.
#include <cstddef>
#include <cstdint>

namespace zelt {

template <class T>
class ColumnMajor {
public:
    ColumnMajor(T* data, std::int32_t rows) : data_(data), rows_(static_cast<std::size_t>(rows)) {}
    T& operator()(int i, int j) const {
        return data_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * rows_];
    }
    // Column j, 1-based.
    T* Column(int j) const { return data_ + static_cast<std::size_t>(j - 1) * rows_; }

private:
    T* data_;
    std::size_t rows_;
};

}  // namespace zelt
