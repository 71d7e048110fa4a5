#pragma once
// Field-by-field equality of two sounding set-ups as a test assertion.
#include "testing/SetupDifference.h"

#include <gtest/gtest.h>

namespace zelt_test {

inline ::testing::AssertionResult SameSetup(const zelt::SoundingSetup& a, const zelt::SoundingSetup& b) {
    if (const char* field = SetupDifference(a, b))
        return ::testing::AssertionFailure() << "set-ups differ in " << field;
    return ::testing::AssertionSuccess();
}

}  // namespace zelt_test
