/*
 * Writes the text and a line end, then flushes, so each message shows at once.
 */
#include "ComClass/common/Console.h"

#include <cstdio>

namespace zelt {

void ConsoleLine(std::string_view text) noexcept {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace zelt
