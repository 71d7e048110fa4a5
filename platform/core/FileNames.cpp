/*
 * Swaps a file name's extension: whichever of the last '.' and the last '/' comes later decides,
 * so "a.b/c" with ".x" gives "a.b/c.x", not "a.b.x".
 */
#include "platform/core/FileNames.h"

namespace platform {

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    const std::size_t delimiter = fileName.find_last_of("./");
    if (delimiter != std::string::npos && fileName[delimiter] == '.') return fileName.substr(0, delimiter) + extension;
    return fileName + extension;
}

}  // namespace platform
