#pragma once
// The files written from the sounding set-up (result table and the exchange
// files for inversion programs), the grid converter for text matrices, and the
// Hr/Hz table of the loop-field check.
#include "platform/core/EncodedText.h"
#include "shell/SoundingSetup.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zelt {

// Result table (.NMR): a header line, then per pulse the pulse moment (A·ms),
// Re E0 and Im E0 (V), |E0| (nV) and the continuous phase (degrees; 0 from the
// phase rule's stopping point on), separated by one blank.
void WriteResultTable(std::ostream& out, const SoundingSetup& setup);
// The chosen name, with ".NMR" appended when the whole name holds no dot.
std::string ResultTableName(const std::string& chosenName);
// Writes the table under ResultTableName(chosenName); a file that cannot be
// created or written shows "Can not save data!" (ShowMessage) and gives false.
bool SaveResultTable(const std::string& chosenName, const SoundingSetup& setup);

// The three exchange files. Resistivity station file: the resistivity layers
// as (thickness, resistivity) under a fixed two-point sounding curve. Control
// file: field (nT), angle (degrees), the first pulse length (ms) and the loop
// radius. Surface NMR station file: amplitudes (nV) and phases (degrees)
// against pulse moment, then the water layers as water content, top and
// thickness (three values a line, which the station reader does not take back).
void WriteResistivityStation(std::ostream& out, const SoundingSetup& setup);
void WriteControlFile(std::ostream& out, const SoundingSetup& setup);
void WriteNmrStation(std::ostream& out, const SoundingSetup& setup);
// Writes B + "RES.ves", B + ".mrs" and B + "MRS.VES", B being the chosen name
// less its extension, in that order; the first file that cannot be created or
// written ends the export (nothing reported, the earlier files stay). True
// when all three were written.
bool ExportInversionFiles(const std::string& chosenName, const SoundingSetup& setup);

// A text matrix: the first line fixes the number of fields (its values are not
// read); every later non-empty line is a row of exactly that many numbers,
// held in single precision. nullopt when a row has another number of fields; a
// field that is no number, or that single precision cannot hold, raises
// platform::EConvertError.
std::optional<std::vector<std::vector<double>>> ReadGridMatrix(std::istream& in);
// One line "%6d   %6d     %12.5e" per value: row, column (both from 0) and the
// value rounded to single precision.
void WriteGrid(std::ostream& out, const std::vector<std::vector<double>>& rows);
// Converts the matrix file `inputName` into the grid file of the same name
// with the extension ".xyz". False, with no output, when the input cannot be
// opened or is no matrix, or the output cannot be created; a field that is no
// number, or beyond single precision, raises platform::EConvertError before any
// output is made.
bool ConvertMatrixToGrid(const std::string& inputName);

// What the loop-field check tabulates: the component, the line of the points,
// the loop and the frequency, the start of the line as the user typed it, and
// one row per point.
struct LoopFieldTable {
    bool vertical = false;                 // Hz, else Hr
    bool alongZ = false;                   // the points lie along Z, else along R
    double loopRadius = 0;                 // m
    double loopCurrent = 0;                // A
    double frequency = 0;                  // Hz
    platform::Utf8Text r0, z0;             // m
    std::vector<double> position, re, im;  // the rows: position (or frequency), the field's two parts
};
// The Hr/Hz table (.txt), numbers in the %g form, each line ending in a line
// feed: "  Radial component (Hr) of magnetic field of loop source" (or
// "  vertical component (Hz) of magnetic field of loop source"); "LoopSize=<radius>m
// Current=<current>A    Frequency=<frequency>Hz"; "r0=<r0>m  z0=<z0>m" with
// the texts as typed, in GBK; "Res[<i>]=<rho>Ohm.m   H[<i>]=<h>m" for each
// resistivity layer of the model; "  R          Re           Im" (or with Z);
// "<position> <re> <im>" for each row (none when the three columns differ in
// length).
void WriteLoopFieldTable(std::ostream& out, const LoopFieldTable& table, const KorBase& model);
// The chosen name, with ".txt" appended when the whole name holds no dot.
std::string LoopFieldTableName(const std::string& chosenName);
// Writes the table under LoopFieldTableName(chosenName); a file that cannot be
// created or written shows "Can not save data!" (ShowMessage) and gives false.
bool SaveLoopFieldTable(const std::string& chosenName, const LoopFieldTable& table, const KorBase& model);

}  // namespace zelt
