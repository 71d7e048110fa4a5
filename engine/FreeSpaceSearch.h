#pragma once
// What the search of the regularisation factor (TZELT::InverseOptimalAlfa)
// refuses before it computes, binds or writes anything. A caller that must
// not even build its forward model for a refused search (whose deletion
// writes the E0 table) asks first.
#include "platform/core/EncodedText.h"

namespace zelt {

// Empty when the search can run with this method and starting factor, else
// the reason to show: the two L-curve scans give no model whose misfit the
// search could compare, and the factor must be 0 or more with every trial's
// fifth of it within single precision.
platform::Utf8Text SearchRefusal(int method, double alpha);

}  // namespace zelt
