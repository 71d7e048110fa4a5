/*
 * Tests how a module name becomes a shared-object file, the order of folders searched for it, and
 * symbol lookup. It also covers the counters of loads, lookups and releases that the loader keeps.
 * Each test resets these counters before acting, so its counts cover only its own calls.
 */
#include "platform/core/LibraryLoader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace {

// This reads the Linux /proc link to this process's executable. The trailing slash lets a file
// name be appended directly.
std::string ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

TEST(LibraryLoader, ModuleNamesMapToSharedObjects) {
    struct Case {
        const char* module;
        const char* file;
    };
    const Case cases[] = {
        {"ZELT.DLL", "libzelt.so"}, {"zelt.dll", "libzelt.so"},       {"Zelt.Dll", "libzelt.so"},
        {"libm.so.6", "libm.so.6"}, {"/opt/x/Y.DLL", "/opt/x/Y.DLL"}, {".dll", ".dll"},
    };
    // Any mix of case in a ".DLL" name becomes "lib", the lowercased stem and ".so". Names with a
    // folder, non-DLL names, and a bare ".dll" stay unchanged.
    for (const Case& c : cases) EXPECT_EQ(platform::LibraryFileName(c.module), c.file) << c.module;
    const std::vector<std::string> expected = {ProgramFolder() + "libzelt.so", "libzelt.so"};
    // A bare name is tried in the program folder first, then by itself for the system search path.
    // A path is tried only as given.
    EXPECT_EQ(platform::LibraryCandidates("ZELT.DLL"), expected);
    EXPECT_EQ(platform::LibraryCandidates("/opt/x/libq.so"), std::vector<std::string>{"/opt/x/libq.so"});
}

TEST(LibraryLoader, FindsTheLibraryInTheProgramFolderAndItsDecoratedName) {
    // The probe sits beside the test program, a folder the search path does
    // not hold: only the program-folder rule finds it.
    void* direct = dlopen("libzeltprobe.so", RTLD_NOW);
    // A null here shows the probe is off the search path.
    EXPECT_EQ(direct, nullptr);
    if (direct) dlclose(direct);

    platform::ResetLoaderCounts();
    platform::LibraryHandle library = platform::LoadLibrary("ZeltProbe.DLL");
    ASSERT_NE(library, nullptr);
    using Sum = void (*)(const int*, const int*, int*);
    auto decorated = reinterpret_cast<Sum>(platform::GetProcAddress(library, "_PROBE_SUM@12"));
    auto plain = reinterpret_cast<Sum>(platform::GetProcAddress(library, "PROBE_SUM"));
    ASSERT_NE(decorated, nullptr);
    EXPECT_EQ(decorated, plain);
    const int a = 2, b = 40;
    int sum = 0;
    decorated(&a, &b, &sum);
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(platform::GetProcAddress(library, "_PROBE_SUM@8"), nullptr);
    platform::FreeLibrary(library);

    const platform::LoaderCounts counts = platform::GetLoaderCounts();
    EXPECT_EQ(counts.loads, 1);
    // The count of 3 includes the failed "@8" lookup.
    EXPECT_EQ(counts.lookups, 3);
    EXPECT_EQ(counts.releases, 1);
}

TEST(LibraryLoader, FallsBackToTheSearchPathAndCountsOnlyWhatHappened) {
    platform::ResetLoaderCounts();
    EXPECT_EQ(platform::LoadLibrary("NOSUCH.DLL"), nullptr);
    platform::FreeLibrary(nullptr);
    EXPECT_EQ(platform::GetProcAddress(nullptr, "cos"), nullptr);
    platform::LibraryHandle libm = platform::LoadLibrary("libm.so.6");
    ASSERT_NE(libm, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(platform::GetProcAddress(libm, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    platform::FreeLibrary(libm);
    // The failed load and the release of null are not counted. Both lookups are counted, even the
    // one with a null handle, giving 1, 2 and 1.
    const platform::LoaderCounts counts = platform::GetLoaderCounts();
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(counts.lookups, 2);
    EXPECT_EQ(counts.releases, 1);
}

}  // namespace
