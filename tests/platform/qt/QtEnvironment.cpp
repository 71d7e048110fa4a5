/*
 * Registers one QtApplicationEnvironment with gtest for all tests, at static initialisation.
 */
#include "support/QtApplication.h"

static ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new zelt_test::QtApplicationEnvironment);
