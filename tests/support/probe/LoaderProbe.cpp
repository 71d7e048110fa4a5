// A tiny library for the loader tests: one routine under its plain and its
// decorated name, like every routine of the numerical library.
#include "ComClass/common/Export.h"

ZELT_EXPORT void PROBE_SUM(const int* a, const int* b, int* sum) { *sum = *a + *b; }
ZELT_DECORATED(PROBE_SUM, 12)
