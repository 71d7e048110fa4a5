// The grid converter. A text matrix it accepts has the first line's number of
// fields in every row, and its grid file holds one line per value with the
// row, the column and the value in single precision to five decimals, all
// finite; a refused matrix, or a field that is no number, writes no grid file.
#include "FuzzSupport.h"

#include "platform/core/Conversions.h"
#include "shell/LineSplitter.h"
#include "shell/ResultFiles.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace zelt;
using zelt_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::error_code ignored;
    std::filesystem::remove("matrix.xyz", ignored);
    zelt_fuzz::WriteWholeFile("matrix.txt", text);

    std::optional<std::vector<std::vector<double>>> rows;
    bool converted = false;
    try {
        std::istringstream in(text);
        rows = ReadGridMatrix(in);
        converted = ConvertMatrixToGrid("matrix.txt");
    } catch (const platform::EConvertError&) {
        Require(!std::filesystem::exists("matrix.xyz"), "a field that is no number writes no grid file");
        return 0;
    }
    Require(converted == rows.has_value(), "the converter writes a grid exactly for a matrix");
    if (!rows) {
        Require(!std::filesystem::exists("matrix.xyz"), "a refused matrix writes no grid file");
        return 0;
    }
    std::string firstLine;
    {
        std::istringstream in(text);
        ReadTextLine(in, firstLine);
    }
    const std::size_t columns = SplitFields(firstLine).size();
    for (const std::vector<double>& row : *rows)
        Require(row.size() == columns, "every row has the first line's fields");

    std::ostringstream grid;
    WriteGrid(grid, *rows);
    std::string written;
    Require(zelt_fuzz::ReadWholeFile("matrix.xyz", written) && written == grid.str(), "the grid file holds the grid");

    std::istringstream lines(grid.str());
    std::string line;
    for (std::size_t r = 0; r < rows->size(); ++r) {
        for (std::size_t k = 0; k < columns; ++k) {
            Require(static_cast<bool>(std::getline(lines, line)), "one grid line per value");
            int row = -1, column = -1;
            double value = 0;
            Require(std::sscanf(line.c_str(), "%d %d %lf", &row, &column, &value) == 3,
                    "a grid line holds three numbers");
            Require(row == static_cast<int>(r) && column == static_cast<int>(k), "a grid line names its cell");
            const double single = static_cast<float>((*rows)[r][k]);
            Require(std::isfinite(value), "a grid value is finite");
            Require(std::fabs(value - single) <= 5.000001e-6 * std::fabs(single),
                    "a grid value is the cell's to five decimals");
        }
    }
    Require(!std::getline(lines, line), "no grid line beyond the values");
    return 0;
}
