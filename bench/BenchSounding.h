#pragma once
// The sounding a new main window starts with (the engine tests' own); the
// benchmark program runs in a temporary working directory (BenchSupport.h).
#include "bench/BenchSupport.h"
#include "tests/engine/DefaultSounding.h"

namespace zelt_bench {

using zelt_test::DefaultSounding;

}  // namespace zelt_bench
