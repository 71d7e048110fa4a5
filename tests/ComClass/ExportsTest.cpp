// The built library as the program sees it: loaded by file name, every routine
// under its plain and its decorated name, and a fresh image after a reload.
#include "ExportTable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// The names of the defined symbols in the dynamic symbol table of an ELF
// shared object: what a loader can find in it. Empty when the file is no
// 64-bit ELF object with a dynamic symbol table.
std::vector<std::string> DefinedDynamicSymbols(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (image.size() < sizeof header) return {};
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return {};
    const auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t k = 1; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + symbols.sh_offset + k * sizeof symbol, sizeof symbol);
            if (symbol.st_shndx == SHN_UNDEF) continue;
            names.emplace_back(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

TEST(Exports, NothingButTheRoutinesIsVisible) {
    // Every defined dynamic symbol is a routine of the table under one of its
    // two names; none of the standard library's code that the routines use
    // inside, and no internal routine, leaves the library.
    std::set<std::string> routines;
    for (const auto& routine : kExportedRoutines) {
        routines.insert(routine.name);
        routines.insert(Decorated(routine));
    }
    const std::vector<std::string> visible = DefinedDynamicSymbols(ZELT_LIBRARY_FILE);
    ASSERT_FALSE(visible.empty()) << ZELT_LIBRARY_FILE;
    for (const std::string& name : visible) EXPECT_EQ(routines.count(name), 1u) << name;
    EXPECT_EQ(std::set<std::string>(visible.begin(), visible.end()), routines);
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
