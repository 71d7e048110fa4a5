// The kernel accuracy check of a forward model: refined depth cells, the
// kernel of one pulse against Aitken interpolation and Gauss integration,
// written to the check files, and the E0 of the check's test model left in
// the model for the window to draw.
#include "app/ForeWard.h"

#include "platform/qt/Dialogs.h"
#include "platform/qt/Texts.h"

bool TMainForm::RunAccuracyCheck(zelt::TZELT& model, int pulse) {
    double unused = 0.0;
    if (model.CheckAitkenAccuracy(0, &unused, pulse)) return true;
    platform::ShowMessage(platform::ToQString(model.ErrorText()));
    return false;
}
