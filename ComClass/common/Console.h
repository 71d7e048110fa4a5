#pragma once
// The library's console: messages go to standard output, one line each.
#include <string_view>

namespace zelt {

// Printed when a routine cannot get its work storage.
inline constexpr std::string_view kNoMemoryMessage = "CAN NOT ALLOCATE MEMORY";

// Writes the text and a line end to standard output and flushes it.
void ConsoleLine(std::string_view text) noexcept;

}  // namespace zelt
