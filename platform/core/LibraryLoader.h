#pragma once
// Loading a library by its Windows module name and looking up a routine.
//
// "ZELT.DLL" (any case) maps to libzelt.so, looked up first in the directory of
// the running program, then on the usual search path. A decorated routine name
// "_NAME@n" is looked up under its ELF spelling "_NAME$n".
#include <string>
#include <vector>

namespace platform {

using LibraryHandle = void*;

// The shared-object file of a module name: "NAME.DLL" (any case) is
// "libname.so"; other names are kept as they are.
std::string LibraryFileName(const std::string& moduleName);
// The files LoadLibrary tries, in order: the program's own folder, then the
// bare file name for the usual search path (a name with a folder: only itself).
std::vector<std::string> LibraryCandidates(const std::string& moduleName);

// nullptr when the library cannot be loaded.
LibraryHandle LoadLibrary(const std::string& moduleName);
// nullptr when the routine is missing (or the handle is null).
void* GetProcAddress(LibraryHandle library, const std::string& routineName);
void FreeLibrary(LibraryHandle library);

// Counters of the calls above since the last reset, for tests of the binding.
struct LoaderCounts {
    int loads = 0;     // successful loads
    int lookups = 0;   // look-ups (found or not)
    int releases = 0;  // FreeLibrary calls on a loaded library
};
LoaderCounts GetLoaderCounts();
void ResetLoaderCounts();

}  // namespace platform
