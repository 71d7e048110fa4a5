#pragma once
// The files that load a sounding set-up, and the model file's writer.
//
// Model file (.mod): loop radius (m), field (nT), angle (degrees), the pulse
// count with a current (A) and a pulse length (s) per pulse, the resistivity
// layers (count, then resistivity and thickness) and the water layers (count,
// then water content, top and thickness); read as white-space-separated numbers.
// Control file (.mrs): four lines, the second holding "地面核磁共振", the fourth
// a label, the field (nT), the angle (degrees), the pulse length (ms), an
// integer, the loop radius (m) and three more values.
// Surface NMR station file (.ves): see Station.h.
//
// Every reader parses the whole file first and changes the set-up only when it
// was read completely and keeps to the set-up's limits (SoundingLimits.h); a
// rejected file leaves the set-up as it was.
#include "platform/core/EncodedText.h"
#include "shell/SoundingSetup.h"

#include <iosfwd>
#include <string>

namespace zelt {

// Reads a model file. A value that is missing or no number, a count outside
// the program's range, or a value beyond its limit shows "Can not read model
// data from "<fileName>"!" and the reason on a second line (ShowMessage); the
// set-up stays and the program goes on. True when the set-up was replaced. E0
// becomes zero.
bool ReadModelFile(std::istream& in, SoundingSetup& setup, const platform::GbkText& fileName);
// The same from the file `path` (a file system name, UTF-8), named so in the
// message; a file that cannot be opened gives the message too, and one that
// fails to close after its reading "Can not close model data "<path>"!";
// both leave the set-up.
bool ReadModelFile(const std::string& path, SoundingSetup& setup);

// Writes the model file (numbers in the %g form, two blanks within a group).
void WriteModelFile(std::ostream& out, const SoundingSetup& setup);
// Writes it under `chosenName` with its extension changed to ".mod"; false,
// with nothing reported, when the file cannot be created or written.
bool WriteModelFile(const std::string& chosenName, const SoundingSetup& setup);

// Reads a control file: the field, the angle and the loop radius replace the
// set-up's; every pulse keeps its moment and takes the file's pulse length
// (rounded to single precision). A second line without "地面核磁共振", a fourth
// line with fewer than six fields, a pulse length that is not positive, or a
// value that breaks the set-up's limits (the field, the angle, the loop, the
// pulse length and every current it gives) shows
// "打开数据文件失败!\n文件数据格式不一致." (caption "Tessaro提示...", error icon).
// A field that is no number raises platform::EConvertError. False when nothing
// changed; a file that cannot be opened is skipped silently.
bool ReadControlFile(std::istream& in, SoundingSetup& setup);
bool ReadControlFile(const std::string& path, SoundingSetup& setup);

// Reads a surface NMR station file: one pulse of 0.04 s per point of its
// sounding curve with E0 = (amplitude, 0), its layers stacked from the surface
// as the water layers, and one resistivity layer of 1e6 ohm·m and 100 m. The
// field, angle and loop stay. A second line without "地面核磁共振", a station
// record that ends early, more pulses or water layers than the program takes
// (100, 9), or a value that breaks the set-up's limits shows the control
// file's message; a format error inside the record is the station reader's
// message. False when nothing changed.
bool ReadSoundingFile(std::istream& in, SoundingSetup& setup);
bool ReadSoundingFile(const std::string& path, SoundingSetup& setup);

// The control file of `fileName` with its extension changed to ".mrs", then
// the station file with ".ves"; each file that is missing or rejected leaves
// the set-up as it was. A conversion error in the control file propagates
// before the station file is read. The window redraws its charts afterwards.
void OpenSoundingData(const std::string& fileName, SoundingSetup& setup);

}  // namespace zelt
