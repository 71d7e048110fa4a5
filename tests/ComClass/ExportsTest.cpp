// The built library as the program sees it: loaded by file name, every routine
// under its plain and its decorated name, and a fresh image after a reload.
#include "ExportTable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace {

using zelt_test::kExportedRoutines;
using zelt_test::kHiddenRoutines;

// The decorated name _NAME@n, spelled with '$' on ELF.
std::string Decorated(const zelt_test::ExportedRoutine& r) {
    return "_" + std::string(r.name) + "$" + std::to_string(r.argumentBytes);
}

class LoadedLibrary {
public:
    LoadedLibrary() : handle_(dlopen(ZELT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() { Close(); }
    void* Handle() const { return handle_; }
    void* Symbol(const std::string& name) const { return dlsym(handle_, name.c_str()); }
    void Close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_;
};

TEST(Exports, EveryRoutineHasItsPlainAndDecoratedNameAtOneAddress) {
    LoadedLibrary library;
    ASSERT_NE(library.Handle(), nullptr) << dlerror();
    for (const auto& routine : kExportedRoutines) {
        void* plain = library.Symbol(routine.name);
        void* decorated = library.Symbol(Decorated(routine));
        EXPECT_NE(plain, nullptr) << routine.name;
        EXPECT_EQ(plain, decorated) << Decorated(routine);
    }
    for (const char* name : kHiddenRoutines) EXPECT_EQ(library.Symbol(name), nullptr) << name;
}

// A decomposition through the loaded entry point: diag(1, 3, 2) comes back
// sorted. Shows that the image works before and after a reload.
void DecomposeThrough(const LoadedLibrary& library) {
    using GetUavFn = void (*)(double*, double*, double*, const std::int32_t*, const std::int32_t*, std::int32_t*);
    auto getUav = reinterpret_cast<GetUavFn>(library.Symbol("_GET_UAV$24"));
    ASSERT_NE(getUav, nullptr);
    double a[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2}, u[9], v[9];
    const std::int32_t n = 3;
    std::int32_t l = -7;
    getUav(u, a, v, &n, &n, &l);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(a[0], 3.0);
    EXPECT_EQ(a[4], 2.0);
    EXPECT_EQ(a[8], 1.0);
}

TEST(Exports, ReloadUnloadsTheImageAndStartsAfresh) {
    {
        LoadedLibrary library;
        ASSERT_NE(library.Handle(), nullptr) << dlerror();
        DecomposeThrough(library);
    }
    // After the last dlclose the image is gone (no unique symbols pin it), so
    // the next load starts from fresh static state.
    void* still = dlopen(ZELT_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr);
    if (still) dlclose(still);

    LoadedLibrary again;
    ASSERT_NE(again.Handle(), nullptr) << dlerror();
    DecomposeThrough(again);
}

}  // namespace
