/*
 * Maps Windows module names to shared-object file names, tries the candidate paths with dlopen,
 * looks up routines under their ELF spelling, and counts successful loads, lookups and releases in
 * atomic counters that tests read and reset.
 */
#include "platform/core/LibraryLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace platform {
namespace {

std::atomic<int> g_loads{0};
std::atomic<int> g_lookups{0};
std::atomic<int> g_releases{0};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Folder of the running program, with a trailing slash; empty when unknown.
std::string ProgramDirectory() {
    char buffer[4096];
    // readlink writes no terminating NUL, so the path is built from the returned length; on
    // failure only the bare file name is tried.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    const std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string LibraryFileName(const std::string& moduleName) {
    const std::string lower = Lower(moduleName);
    const std::string dll = ".dll";
    // Only names longer than ".dll", ending in it in any case and without a '/', are mapped:
    // "ZELT.DLL" gives "libzelt.so", while "x/y.dll" is kept as given.
    if (lower.size() > dll.size() && lower.compare(lower.size() - dll.size(), dll.size(), dll) == 0 &&
        lower.find('/') == std::string::npos)
        return "lib" + lower.substr(0, lower.size() - dll.size()) + ".so";
    return moduleName;
}

std::vector<std::string> LibraryCandidates(const std::string& moduleName) {
    const std::string file = LibraryFileName(moduleName);
    if (file.find('/') != std::string::npos) return {file};
    std::vector<std::string> candidates;
    const std::string folder = ProgramDirectory();
    if (!folder.empty()) candidates.push_back(folder + file);
    candidates.push_back(file);
    return candidates;
}

LibraryHandle LoadLibrary(const std::string& moduleName) {
    for (const std::string& candidate : LibraryCandidates(moduleName)) {
        // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here;
        // the first candidate that opens wins.
        if (LibraryHandle handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            ++g_loads;
            return handle;
        }
    }
    return nullptr;
}

void* GetProcAddress(LibraryHandle library, const std::string& routineName) {
    // The count comes before the null check, so a lookup on a null handle counts as well.
    ++g_lookups;
    if (!library) return nullptr;
    std::string elfName = routineName;
    // Every '@' becomes '$': "_Calc@8" is looked up as "_Calc$8".
    std::replace(elfName.begin(), elfName.end(), '@', '$');
    return dlsym(library, elfName.c_str());
}

void FreeLibrary(LibraryHandle library) {
    if (!library) return;
    ++g_releases;
    dlclose(library);
}

LoaderCounts GetLoaderCounts() { return {g_loads.load(), g_lookups.load(), g_releases.load()}; }

void ResetLoaderCounts() {
    g_loads = 0;
    g_lookups = 0;
    g_releases = 0;
}

}  // namespace platform
