/*
 * Switches the benchmark program into a temporary working directory and removes that directory at
 * exit.
 */
#include "BenchSupport.h"

namespace {

// If mkdtemp fails, the program stays in its own working directory and nothing is removed.
const zelt_bench::RunInTemporaryDirectory runInTemporaryDirectory;

}  // namespace
