#pragma once
// Hand-written pieces of the shell's files: the GBK lines of their heads, the
// fixture files beside the tests, and the earth of the Hr/Hz tables.
#include "engine/KorBase.h"

#include <fstream>
#include <sstream>
#include <string>

namespace zelt_test {

// Varro电法数据处理软件文件
inline const std::string kTitle =
    "Varro\xb5\xe7\xb7\xa8\xca\xfd\xbe\xdd\xb4\xa6\xc0\xed\xc8\xed\xbc\xfe\xce\xc4\xbc\xfe";
// 文件用途:电测深VES电阻率1D,2D反演及成图.
inline const std::string kResistivityPurpose =
    "\xce\xc4\xbc\xfe\xd3\xc3\xcd\xbe:\xb5\xe7\xb2\xe2\xc9\xeeVES\xb5\xe7\xd7\xe8\xc2\xca"
    "1D,2D\xb7\xb4\xd1\xdd\xbc\xb0\xb3\xc9\xcd\xbc.";
// 文件用途:地面核磁共振正演与反演计算控制参数.
inline const std::string kControlPurpose =
    "\xce\xc4\xbc\xfe\xd3\xc3\xcd\xbe:\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1\xd5\xfd\xd1\xdd\xd3\xeb"
    "\xb7\xb4\xd1\xdd\xbc\xc6\xcb\xe3\xbf\xd8\xd6\xc6\xb2\xce\xca\xfd.";
// 文件用途:地面核磁共振1D,2D反演及成图.
inline const std::string kNmrPurpose =
    "\xce\xc4\xbc\xfe\xd3\xc3\xcd\xbe:\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1"
    "1D,2D\xb7\xb4\xd1\xdd\xbc\xb0\xb3\xc9\xcd\xbc.";
// 打开数据文件失败!<line break>文件数据格式不一致.
inline const std::string kOpenFailedText =
    "\xb4\xf2\xbf\xaa\xca\xfd\xbe\xdd\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc!\n"
    "\xce\xc4\xbc\xfe\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb2\xbb\xd2\xbb\xd6\xc2.";
// 数据格式错误.
inline const std::string kFormatErrorText = "\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3.";

// Whole contents of a file of tests/shell/fixtures.
inline std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ZELT_SOURCE_DIR) + "/tests/shell/fixtures/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Two resistivity layers: 100 ohm·m and 20 m over 1e5 ohm·m.
inline zelt::KorBase TwoLayers() {
    zelt::KorBase model;
    model.nRes = 2;
    model.rho[0] = 100;
    model.h[0] = 20;
    model.rho[1] = 1e5;
    model.h[1] = 0;
    return model;
}

}  // namespace zelt_test
