// The list-directed reader of the test entry's problem file "BUYAO.TXT", and
// the test entry itself. A text it accepts gives counts of at least 1, a
// kernel and data of exactly that size and finite values; a text it refuses
// says why. INVIP_VALD on the same file writes "RESULT.TXT" only with one
// finite line per unknown.
#include "FuzzSupport.h"

#include "ComClass/inversion/TestProblemEntry.h"
#include "testing/NumberText.h"

#include <filesystem>
#include <sstream>

using zelt_fuzz::AllFinite;
using zelt_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    const std::optional<zelt::inversion::FileProblem> problem = zelt::inversion::ParseFileProblem(text, message);
    if (!problem) {
        Require(message.rfind("INVIP_VALD: ", 0) == 0 && message.size() > 12, "a refused problem file says why");
        return 0;
    }
    const zelt::inversion::FileProblem& p = *problem;
    Require(p.ndata >= 1 && p.nunk >= 1, "the counts are at least 1");
    Require(p.a.size() == static_cast<std::size_t>(p.ndata) * p.nunk && p.y.size() == static_cast<std::size_t>(p.ndata),
            "the kernel and the data have the counts' sizes");
    Require(AllFinite(p.a) && AllFinite(p.y), "the values read are finite");

    // The whole test entry on small problems.
    if (p.a.size() > 64) return 0;
    std::error_code ignored;
    std::filesystem::remove("RESULT.TXT", ignored);
    zelt_fuzz::WriteWholeFile("BUYAO.TXT", text);
    INVIP_VALD();
    std::string result;
    if (!zelt_fuzz::ReadWholeFile("RESULT.TXT", result)) return 0;
    Require(zelt_test::NonFiniteField(result).empty(), "RESULT.TXT holds finite numbers");
    std::istringstream lines(result);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) ++count;
    Require(count == p.nunk, "RESULT.TXT holds one line per unknown");
    return 0;
}
