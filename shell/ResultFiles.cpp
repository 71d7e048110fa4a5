/*
 * Writes the set-up's result table, the three exchange files and the loop-field table, and
 * converts text matrices into row, column and value grid files. Each writer takes a std::ostream.
 * WriteFile opens a binary file, runs the writer and reports whether creating or closing it
 * failed. SaveFile adds the "Can not save data!" message and also turns an exception from the
 * writer into a failed save. Both station writers start with WriteStationHead's fixed one-station
 * header and end with kEndOfStation.
 */
#include "shell/ResultFiles.h"

#include "platform/core/Conversions.h"
#include "platform/core/FileNames.h"
#include "platform/core/Gbk.h"
#include "shell/LineSplitter.h"
#include "shell/ShellHost.h"
#include "shell/ShellTexts.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <ostream>

namespace zelt {
namespace {

// Title, purpose, the station count, then one station's name, coordinates and
// header texts, as the exported station files begin.
void WriteStationHead(std::ostream& out, const char* purpose, const char* const (&headerTexts)[4]) {
    // The station count is always 1, with one station named SN001 and three zero values on the
    // next line.
    out << texts::kFileTitle << '\n'
        << purpose << '\n'
        << "1\n"
        << "SN001\n"
        << "   0     0    0\n";
    for (const char* text : headerTexts) out << text << '\n';
}

constexpr char kEndOfStation[] = "END OF VES FILE\n";

// The chosen name, with `extension` appended when the whole name, folders
// included, holds no dot.
std::string WithDefaultExtension(const std::string& chosenName, const char* extension) {
    // The dot test covers the whole name, folders included. For example, "out" becomes "out.NMR",
    // but "data.v2/out" is left as it is.
    return chosenName.find('.') == std::string::npos ? chosenName + extension : chosenName;
}

// Writes one file through `write`; false when it cannot be created or written.
template <typename Write>
bool WriteFile(const std::string& name, Write write) {
    std::ofstream out(name, std::ios::binary);
    if (!out) return false;
    write(out);
    // Closing flushes the buffer, so a write error that appears only at close still makes the fail
    // test below return false.
    out.close();
    return !out.fail();
}

// WriteFile, and "Can not save data!" when the file cannot be created or
// written or the writing fails; false then.
template <typename Write>
bool SaveFile(const std::string& name, Write write) {
    bool written = false;
    try {
        written = WriteFile(name, write);
    } catch (const std::exception&) {
        written = false;
    }
    if (!written) Shell().ShowMessage(texts::kCannotSave);
    return written;
}

}  // namespace

void WriteResultTable(std::ostream& out, const SoundingSetup& setup) {
    out << "   Q       Re[Eo]     Im[Eo]     ||Eo||     Phase[Eo]\n";
    // Phases are computed once for all pulses. The loop reads phase[i] for every pulse, so
    // ComputePhases must return at least PulseCount entries.
    const std::vector<double> phase = ComputePhases(setup);
    for (int i = 0; i < setup.PulseCount; ++i)
        WriteNumberLine(
            out, {setup.PulseMoment(i), setup.ReE0[i], setup.ImE0[i], setup.AmplitudeNanoVolt(i), ToDegrees(phase[i])},
            " ");
}

std::string ResultTableName(const std::string& chosenName) { return WithDefaultExtension(chosenName, ".NMR"); }

bool SaveResultTable(const std::string& chosenName, const SoundingSetup& setup) {
    return SaveFile(ResultTableName(chosenName), [&](std::ostream& out) { WriteResultTable(out, setup); });
}

void WriteResistivityStation(std::ostream& out, const SoundingSetup& setup) {
    WriteStationHead(out, texts::kResistivityStationPurpose, {"   WK", "   LN", "   OP", "   Ins"});
    // The fixed sounding curve is a count of 2 and then the points (5, 100) and (15, 100),
    // followed by a 0 line.
    out << "2\n"
        << "5   100\n"
        << "15  100\n"
        << "0\n";
    const KorBase& model = setup.Model;
    out << model.nRes << '\n';
    // Each layer is written as thickness then resistivity, the reverse of the model file's order.
    for (int i = 0; i < model.nRes; ++i) WriteNumberLine(out, {model.h[i], model.rho[i]}, "  ");
    out << kEndOfStation;
}

void WriteControlFile(std::ostream& out, const SoundingSetup& setup) {
    using platform::StreamNumber;
    out << texts::kFileTitle << '\n' << texts::kControlFilePurpose << '\n' << "1\n";
    // Only the first pulse's length is written, converted from s to ms (0.04 s gives 40). With no
    // pulses it is 0.
    const double pulseLengthMs = setup.PulseCount > 0 ? setup.PulseLength[0] * 1000 : 0.0;
    // The fields after W1 are the field in nT (B0 = 5e-5 T gives 50000), the angle in degrees, the
    // pulse length in ms, a constant 1, the loop radius and three zeros. ReadControlFile takes
    // fields 1 to 5 of this fourth line back.
    out << "W1 " << StreamNumber(setup.B0 * 1e9) << ' ' << StreamNumber(ToDegrees(setup.Inclination)) << ' '
        << StreamNumber(pulseLengthMs) << ' ' << "1 " << StreamNumber(setup.LoopRadius) << "  0 0 0\n";
}

void WriteNmrStation(std::ostream& out, const SoundingSetup& setup) {
    WriteStationHead(out, texts::kNmrStationPurpose, {"   WK=KPT", "   LN=RMV", "   OP=TSR", "   Ins=NUMIS"});
    // Amplitudes and then phases each form a block that starts with the pulse count, and both
    // blocks are keyed by pulse moment.
    out << setup.PulseCount << '\n';
    for (int i = 0; i < setup.PulseCount; ++i)
        WriteNumberLine(out, {setup.PulseMoment(i), setup.AmplitudeNanoVolt(i)}, "  ");
    const std::vector<double> phase = ComputePhases(setup);
    out << setup.PulseCount << '\n';
    for (int i = 0; i < setup.PulseCount; ++i) WriteNumberLine(out, {setup.PulseMoment(i), ToDegrees(phase[i])}, "  ");
    const KorBase& model = setup.Model;
    out << model.nWater << '\n';
    for (int i = 0; i < model.nWater; ++i) WriteNumberLine(out, {model.water[i], model.ztop[i], model.thick[i]}, "  ");
    out << kEndOfStation;
}

bool ExportInversionFiles(const std::string& chosenName, const SoundingSetup& setup) {
    using platform::ChangeFileExt;
    // Because && short-circuits, the first file that fails stops the later ones from being
    // attempted. For "site.txt" the files are siteRES.ves, site.mrs and siteMRS.VES.
    return WriteFile(ChangeFileExt(chosenName, "RES.ves"),
                     [&](std::ostream& out) { WriteResistivityStation(out, setup); }) &&
           WriteFile(ChangeFileExt(chosenName, ".mrs"), [&](std::ostream& out) { WriteControlFile(out, setup); }) &&
           WriteFile(ChangeFileExt(chosenName, "MRS.VES"), [&](std::ostream& out) { WriteNmrStation(out, setup); });
}

std::optional<std::vector<std::vector<double>>> ReadGridMatrix(std::istream& in) {
    std::string line;
    // The first line only fixes the column count, and its fields are never converted.
    ReadTextLine(in, line);
    const std::size_t columns = SplitFields(line).size();
    // Every row is split and checked before any value is converted.
    std::vector<std::vector<std::string>> rowFields;
    while (ReadTextLine(in, line)) {
        // Blank lines are skipped wherever they appear, so they neither count as rows nor end the
        // matrix.
        if (line.empty()) continue;
        rowFields.push_back(SplitFields(line));
        // One row with another field count rejects the whole file before any value is converted.
        // For example, a header "a b c" followed by the row "1 2" gives nullopt.
        if (rowFields.back().size() != columns) return std::nullopt;
    }
    std::vector<std::vector<double>> rows;
    rows.reserve(rowFields.size());
    for (const std::vector<std::string>& fields : rowFields) {
        std::vector<double>& row = rows.emplace_back();
        row.reserve(fields.size());
        for (const std::string& field : fields) row.push_back(FieldToSingle(field));
    }
    return rows;
}

void WriteGrid(std::ostream& out, const std::vector<std::vector<double>>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 0; k < rows[r].size(); ++k)
            out << platform::CFormat("%6d   %6d     %12.5e\n", static_cast<int>(r), static_cast<int>(k),
                                     static_cast<double>(static_cast<float>(rows[r][k])));
}

bool ConvertMatrixToGrid(const std::string& inputName) {
    std::optional<std::vector<std::vector<double>>> rows;
    {
        std::ifstream in(inputName, std::ios::binary);
        if (!in) return false;
        rows = ReadGridMatrix(in);
    }
    // A matrix with uneven rows gives false, and no output file is created.
    if (!rows) return false;
    return WriteFile(platform::ChangeFileExt(inputName, ".xyz"), [&](std::ostream& out) { WriteGrid(out, *rows); });
}

void WriteLoopFieldTable(std::ostream& out, const LoopFieldTable& table, const KorBase& model) {
    using platform::StreamNumber;
    out << (table.vertical ? "  vertical component (Hz) of magnetic field of loop source"
                           : "  Radial component (Hr) of magnetic field of loop source")
        << '\n';
    out << "LoopSize=" << StreamNumber(table.loopRadius) << "m   Current=" << StreamNumber(table.loopCurrent)
        << "A    Frequency=" << StreamNumber(table.frequency) << "Hz\n";
    // r0 and z0 are written as the user typed them, as GBK bytes, and are not reformatted as
    // numbers.
    out << "r0=" << platform::ToGbk(table.r0).Bytes() << "m  "
        << "z0=" << platform::ToGbk(table.z0).Bytes() << "m\n";
    // The layer count is clamped to 0..kMaxLayers before rho and h are indexed. For example, nRes
    // = -1 writes no layer lines.
    const int layers = std::clamp(model.nRes, 0, kMaxLayers);
    for (int i = 0; i < layers; ++i) {
        out << "Res[" << i << "]=" << StreamNumber(model.rho[i]) << "Ohm.m   H[" << i
            << "]=" << StreamNumber(model.h[i]) << "m\n";
    }
    out << (table.alongZ ? "  Z          Re           Im" : "  R          Re           Im") << '\n';
    const std::size_t rows = table.position.size();
    // When the three columns differ in length, only the header lines are written.
    if (table.re.size() != rows || table.im.size() != rows) return;
    for (std::size_t i = 0; i < rows; ++i)
        out << StreamNumber(table.position[i]) << ' ' << StreamNumber(table.re[i]) << ' ' << StreamNumber(table.im[i])
            << '\n';
}

std::string LoopFieldTableName(const std::string& chosenName) { return WithDefaultExtension(chosenName, ".txt"); }

bool SaveLoopFieldTable(const std::string& chosenName, const LoopFieldTable& table, const KorBase& model) {
    return SaveFile(LoopFieldTableName(chosenName), [&](std::ostream& out) { WriteLoopFieldTable(out, table, model); });
}

}  // namespace zelt
