// The inversion commands of the "Inverse" menu: the free-space inversion, the
// search of the regularisation factor, the program's own Occam inversion over
// the conductive earth and the Occam loop through the numerical library.
//
// They are reached from the menu already (disabled while another command
// runs, exceptions shown in the exception box); each does nothing yet. What
// they can use of the window: Setup, NewForwardModel(), ShowProgress(text),
// Series1 and Series3 with platform::AddSorted and E0Chart->Refresh(), and
// RefreshCharts().
#include "app/ForeWard.h"

void TMainForm::InverseFreeSpaceClick() {}

void TMainForm::InverseOptimalAlfaClick() {}

void TMainForm::InverseConductivityOccamClick() {}

void TMainForm::TestOccam1Click() {}
