/*
 * Runs the file-driven test. The problem file is read whole and parsed by ParseFileProblem into a
 * column-major kernel and data. It is solved by SVD_SMOOTH_WITHOUTD with labels 1 to nunk, and the
 * model is written as one record per unknown. Each failure along the way prints one console line
 * prefixed with the entry's name and stops, so the result file is created only after a successful
 * solve.
 */
#include "ComClass/inversion/TestProblemEntry.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Console.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/FortranDiagnosticFile.h"
#include "ComClass/common/ListDirectedInput.h"
#include "ComClass/inversion/Solvers.h"

#include <fstream>
#include <iterator>
#include <new>

namespace zelt::inversion {

namespace {

constexpr const char* kProblemFile = "BUYAO.TXT";
constexpr const char* kResultFile = "RESULT.TXT";
// The regularisation parameter of the test, a single-precision constant.
constexpr double kTestGama = static_cast<double>(0.05f);  // 0.05000000074505806

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const char* name) {
    // Binary mode hands the bytes to the list-directed reader exactly as they are in the file.
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is not an error here; only a failed read discards the text.
    if (in.bad()) return std::nullopt;
    return text;
}

std::string Message(std::string_view what) { return "INVIP_VALD: " + std::string(what); }

}  // namespace

std::optional<FileProblem> ParseFileProblem(std::string_view text, std::string& message) {
    ListDirectedInput in(text);
    FileProblem p;
    const auto fail = [&](std::string_view why) {
        message = Message(std::string(kProblemFile) + " " + std::string(why));
        return std::nullopt;
    };
    switch (in.Read({&p.ndata, &p.nunk})) {
    case ListReadStatus::Ok:
        break;
    case ListReadStatus::EndOfFile:
        return fail("ends before NDATA and NUNK");
    case ListReadStatus::BadValue:
        return fail("gives no integer NDATA and NUNK");
    }
    // The counts must give addressable ndata x nunk, ndata x ndata and nunk x nunk matrices before
    // any storage is sized from them.
    if (!ValidShapes({{p.ndata, p.nunk}, {p.ndata, p.ndata}, {p.nunk, p.nunk}}))
        return fail("gives unusable counts NDATA = " + std::to_string(p.ndata) + ", NUNK = " + std::to_string(p.nunk));

    // The values are collected as they come, so that counts larger than the
    // file claim no storage: A row by row, then Y.
    std::vector<double> values;
    // A problem of 3 data and 2 unknowns needs 3 * 2 + 3 = 9 values.
    const std::size_t total = Elements(p.ndata, p.nunk) + static_cast<std::size_t>(p.ndata);
    while (values.size() < total) {
        double value = 0.0;
        switch (in.Read({&value})) {
        case ListReadStatus::Ok:
            values.push_back(value);
            break;
        case ListReadStatus::EndOfFile:
            return fail("ends after " + std::to_string(values.size()) + " of its " + std::to_string(total) + " values");
        case ListReadStatus::BadValue:
            // The reported position counts from 1.
            return fail("holds no number at value " + std::to_string(values.size() + 1));
        }
    }
    p.a.resize(Elements(p.ndata, p.nunk));
    const ColumnMajor<double> A(p.a.data(), p.ndata);
    std::size_t next = 0;
    // The file is row by row and the kernel column-major. With ndata 2 and nunk 3, the second
    // value, A(1,2), lands at index 2 of p.a.
    for (int i = 1; i <= p.ndata; ++i)
        for (int j = 1; j <= p.nunk; ++j) A(i, j) = values[next++];
    // What is left after the ndata * nunk kernel values is exactly the ndata values of Y.
    p.y.assign(values.begin() + static_cast<std::ptrdiff_t>(next), values.end());
    return p;
}

void RunTestProblem() {
    std::optional<FileProblem> problem;
    std::string message;
    try {
        const std::optional<std::string> text = ReadWholeFile(kProblemFile);
        if (!text) {
            ConsoleLine(Message(std::string("cannot read ") + kProblemFile));
            return;
        }
        problem = ParseFileProblem(*text, message);
    } catch (const std::bad_alloc&) {
        ConsoleLine(kNoMemoryMessage);
        return;
    }
    if (!problem) {
        ConsoleLine(message);
        return;
    }

    std::vector<double> x, labels;
    try {
        x.assign(static_cast<std::size_t>(problem->nunk), 0.0);
        labels.resize(static_cast<std::size_t>(problem->nunk));
    } catch (const std::bad_alloc&) {
        ConsoleLine(kNoMemoryMessage);
        return;
    }
    // Distinct labels make the mapping back give every unknown its own value.
    for (std::size_t j = 0; j < labels.size(); ++j) labels[j] = static_cast<double>(j + 1);
    // The solver may halve GAMA in this variable, so the constant itself stays untouched.
    double gama = kTestGama;
    std::int32_t ierr = 0;
    SVD_SMOOTH_WITHOUTD(problem->a.data(), x.data(), problem->y.data(), &problem->ndata, &problem->nunk, labels.data(),
                        &gama, &ierr);
    // The solver never clears IERR, so starting at 0 makes any non-zero value a failure of this
    // call.
    if (ierr != 0) {
        ConsoleLine(Message("SVD_SMOOTH_WITHOUTD failed with IERR = " + std::to_string(ierr) + "; " + kResultFile +
                            " is not written"));
        return;
    }
    FortranDiagnosticFile result(kResultFile);
    if (!result.IsOpen()) {
        ConsoleLine(Message(std::string("cannot write ") + kResultFile));
        return;
    }
    for (std::size_t j = 0; j < x.size(); ++j) result.Record({labels[j], x[j]});
}

}  // namespace zelt::inversion

ZELT_EXPORT void INVIP_VALD() {
    zelt::RunAtBoundary([] { zelt::inversion::RunTestProblem(); });
}
ZELT_DECORATED(INVIP_VALD, 0)
