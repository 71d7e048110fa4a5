/*
 * Checks that ChangeFileExt replaces everything from the last dot of the final path component with
 * the given extension, and appends the extension when that component has no dot.
 */
#include "platform/core/FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, ChangeFileExtReplacesFromTheLastDotOfTheName) {
    struct Case {
        const char* name;
        const char* extension;
        const char* result;
    };
    // The extension is used as given, so "RES.ves" gets no dot added. A name that starts with a
    // dot, like ".hidden", loses all of itself.
    const Case cases[] = {
        {"a/test.mrs", "RES.ves", "a/testRES.ves"},
        {"test.mrs", ".ves", "test.ves"},
        {"run", ".mod", "run.mod"},
        {"dir.x/run", ".mod", "dir.x/run.mod"},  // a dot in a folder is no extension
        {"a.b.c", ".xyz", "a.b.xyz"},
        {"/a/.hidden", ".mod", "/a/.mod"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ChangeFileExt(c.name, c.extension), c.result) << c.name;
}

}  // namespace
