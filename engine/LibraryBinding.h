#pragma once
// The binding to the numerical library ZELT.DLL (libzelt.so), which the
// program loads by name at run time and never links.
//
// One routine is bound per binding: the library is loaded, the routine looked
// up by its decorated export name, and both are released when the binding
// goes. A failure shows one of two fixed messages through the host hook and
// leaves nothing loaded.
#include "platform/core/EncodedText.h"
#include "platform/core/LibraryLoader.h"

#include <cstdint>
#include <string>

namespace zelt {

// The argument list shared by the library's non-negative and regularised
// solvers and its two parameter scans, every argument by address: kernel
// (NDATA × NUNK, column-major), model (out), data, NDATA, NUNK, one label per
// unknown, regularisation parameter (in and out), status (out; set on failure).
// The type is the routines' own, inputs const: a call through a pointer of
// another function type is undefined, however alike the two are in the
// calling convention.
using SolverEntry = void (*)(const double* A, double* X, const double* Y, const std::int32_t* nData,
                             const std::int32_t* nUnknowns, const double* labels, double* gama, std::int32_t* status);

// The binding's two messages, shown through the host hook.
inline const platform::Utf8Text kLibraryLoadError{"Inversion.DLL load Error!"};
inline const platform::Utf8Text kRoutineMissingError{"Can not find process:\n\tFilter_and_Compress\n in DLL"};

// Decorated routine of a method of the free-space inversion: 0 NNLS,
// 1 first-difference, 2 minimum-length, 3 second-difference regularisation,
// 4 and 5 the scans of the parameter with the second- and first-difference
// solver; any other number NNLS.
const char* FreeSpaceRoutine(int method);
// Whether that routine is one of the two scans, which tabulate misfit against
// roughness over a falling series of parameters and hand back no model.
bool IsParameterScan(int method);
// The same for the library-driven Occam loop, whose table has 1 and 2 swapped:
// 1 minimum-length, 2 first-difference. The method is read as an unsigned
// number, so a negative one binds NNLS.
const char* OccamRoutine(int method);

// What the bindings load: the library's module name and, when not empty, a
// routine name that replaces every table entry. Tests point these at names
// that do not exist to reach the two failures.
struct BindingTarget {
    std::string library = "ZELT.DLL";
    std::string routine;
};
BindingTarget& SolverBindingTarget();

class SolverBinding {
public:
    // Loads the library and looks the routine up (both as SolverBindingTarget
    // says). On failure: the message through the host hook, nothing held.
    explicit SolverBinding(const std::string& routine);
    // Releases the library.
    ~SolverBinding();
    SolverBinding(const SolverBinding&) = delete;
    SolverBinding& operator=(const SolverBinding&) = delete;

    bool Bound() const { return entry_ != nullptr; }
    // One call of the routine; the status starts at 0 and is returned. The
    // counts go as copies, so the routine cannot change the caller's. gama is
    // passed in and read back. Must be Bound().
    int Solve(double* A, double* X, double* Y, int nData, int nUnknowns, double* labels, double& gama);

    // Calls of bound routines since the last reset, for tests of the binding.
    static int CallCount();
    static void ResetCallCount();

private:
    platform::LibraryHandle library_ = nullptr;
    SolverEntry entry_ = nullptr;
};

}  // namespace zelt
