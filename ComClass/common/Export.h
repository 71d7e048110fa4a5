#pragma once
// Exporting a routine of the numerical library under its two names.
//
// Every routine is a plain C procedure whose arguments are all pointers. It is
// published under its upper-case name (SVD_SMOOTH_WITHOUTD) and under the
// stdcall-decorated name _SVD_SMOOTH_WITHOUTD@32, the number being four times
// the argument count. ELF symbol names cannot hold '@' (the linker reads it as
// a symbol version), so the decorated name is spelled with '$' in its place;
// the program's library loader maps '@' to '$' when it looks a name up. Both
// names are the same address.
//
//   ZELT_EXPORT void SVD(double* A, ...);
//   ZELT_DECORATED(SVD, 24)
//
// The library is built with hidden visibility, so only these names leave it.

#define ZELT_EXPORT extern "C" __attribute__((visibility("default")))

#define ZELT_DECORATED(name, bytes)       \
    __asm__(".globl \"_" #name "$" #bytes \
            "\"\n"                        \
            ".set \"_" #name "$" #bytes "\", " #name "\n");
