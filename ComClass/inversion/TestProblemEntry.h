#pragma once
// The file-driven test entry of the smoothest solver.
//
// INVIP_VALD reads a problem from "BUYAO.TXT" in the working directory, solves
// it with SVD_SMOOTH_WITHOUTD at GAMA = 0.05 (the single-precision constant)
// and writes the model to "RESULT.TXT": one free-format line per unknown j,
// the label j (as a double) and X(j).
//
// "BUYAO.TXT" is read as Fortran list-directed input (ListDirectedInput.h):
// NDATA and NUNK (one statement, so they may stand on one line or two), then
// the NDATA * NUNK values of A row by row, A(1,1), A(1,2), ..., A(1,NUNK),
// A(2,1), ..., then the NDATA values of Y, each value one statement (a line
// holding more gives its first).
//
// A file that is missing, ends early, holds no number where one is expected or
// gives counts below 1 is a console message and nothing is written; so is a
// solve that fails.
#include "ComClass/common/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::inversion {

struct FileProblem {
    std::int32_t ndata = 0;
    std::int32_t nunk = 0;
    std::vector<double> a;  // ndata x nunk, column-major
    std::vector<double> y;  // ndata
};

// The problem in the text of "BUYAO.TXT"; nothing and a message saying why
// when the text does not hold one. Throws std::bad_alloc when the problem
// cannot be stored.
std::optional<FileProblem> ParseFileProblem(std::string_view text, std::string& message);

// The whole test: read, solve, write, with the messages on the console.
void RunTestProblem();

}  // namespace zelt::inversion

ZELT_EXPORT void INVIP_VALD();
