#pragma once
// Fixed texts of the program's files and messages. The Chinese ones are GBK
// bytes (the text in the comment), compared and written byte for byte: the
// files' texts as the bytes a file holds, the messages as GBK texts. The window
// shows one of them by ToQString, never by a copy of its own; the texts of the
// window alone are UTF-8 literals beside their use in app/.
#include "platform/core/EncodedText.h"

namespace zelt::texts {

// 地面核磁共振: marks a surface NMR control or station file in its second line.
inline constexpr char kSurfaceNmrMarker[] = "\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1";
// 电测深: marks a resistivity station file in its second line.
inline constexpr char kResistivityMarker[] = "\xb5\xe7\xb2\xe2\xc9\xee";

// Varro电法数据处理软件文件: first line of every exported file.
inline constexpr char kFileTitle[] =
    "Varro\xb5\xe7\xb7\xa8\xca\xfd\xbe\xdd\xb4\xa6\xc0\xed\xc8\xed\xbc\xfe\xce\xc4\xbc\xfe";
// 文件用途:电测深VES电阻率1D,2D反演及成图.
inline constexpr char kResistivityStationPurpose[] =
    "\xce\xc4\xbc\xfe\xd3\xc3\xcd\xbe:\xb5\xe7\xb2\xe2\xc9\xeeVES\xb5\xe7\xd7\xe8\xc2\xca"
    "1D,2D\xb7\xb4\xd1\xdd\xbc\xb0\xb3\xc9\xcd\xbc.";
// 文件用途:地面核磁共振正演与反演计算控制参数.
inline constexpr char kControlFilePurpose[] =
    "\xce\xc4\xbc\xfe\xd3\xc3\xcd\xbe:\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1\xd5\xfd\xd1\xdd\xd3\xeb"
    "\xb7\xb4\xd1\xdd\xbc\xc6\xcb\xe3\xbf\xd8\xd6\xc6\xb2\xce\xca\xfd.";
// 文件用途:地面核磁共振1D,2D反演及成图.
inline constexpr char kNmrStationPurpose[] =
    "\xce\xc4\xbc\xfe\xd3\xc3\xcd\xbe:\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1"
    "1D,2D\xb7\xb4\xd1\xdd\xbc\xb0\xb3\xc9\xcd\xbc.";

// Messages, shown through the shell host.
// 打开数据文件失败!<line break>文件数据格式不一致.: a file of the wrong kind or a bad sounding.
inline const platform::GbkText kOpenFailed{
    "\xb4\xf2\xbf\xaa\xca\xfd\xbe\xdd\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc!\n"
    "\xce\xc4\xbc\xfe\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb2\xbb\xd2\xbb\xd6\xc2."};
// Tessaro提示...: caption of the readers' messages, the new-model dialog's
// refusals and the main window's memory message.
inline const platform::GbkText kHintCaption{"Tessaro\xcc\xe1\xca\xbe..."};
// 数据格式错误.: a station record that breaks its format.
inline const platform::GbkText kStationFormatError{"\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3."};
// Tessaro 提示... (with a blank): caption of the station reader's message.
inline const platform::GbkText kStationHintCaption{"Tessaro \xcc\xe1\xca\xbe..."};
inline const platform::GbkText kCannotSave{"Can not save data!"};

}  // namespace zelt::texts
