// TEMPORARY: stands in until the engine's loop field is merged; it then becomes
//   return std::make_unique<LoopFieldOf<TEMLoop>>(radius, model, current);
#include "app/LoopField.h"

std::unique_ptr<LoopFieldSource> MakeEngineLoopField(double, const zelt::KorBase&, double) { throw LoopFieldMissing(); }
