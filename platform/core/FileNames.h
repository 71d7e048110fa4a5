#pragma once
// File names as the old platform handled them.
#include <string>

namespace platform {

// Replaces the extension (from the last dot after the last '/') by `extension`,
// or appends it when the name has none: ChangeFileExt("a/test.mrs", "RES.ves")
// is "a/testRES.ves".
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

}  // namespace platform
