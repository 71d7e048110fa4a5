// The kernel accuracy check of a forward model: refined depth cells, the
// kernel of one pulse against Aitken interpolation and Gauss integration,
// written to the check files, and the E0 of the check's test model left in
// the model for the window to draw.
#include "app/ForeWard.h"

bool TMainForm::RunAccuracyCheck(zelt::TZELT& model, int pulse) {
    // The forward model does not offer the check yet: nothing runs.
    (void)model;
    (void)pulse;
    return false;
}
