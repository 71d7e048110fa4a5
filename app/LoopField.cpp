/*
 * Creates a loop-field source through a factory installed at run time, or through the engine's own
 * maker when none is installed.
 */
#include "app/LoopField.h"

namespace {

LoopFieldFactory& InstalledFactory() {
    // A function-local static exists on first use, whatever the order in which files' statics are
    // initialised.
    static LoopFieldFactory factory;
    return factory;
}

}  // namespace

void SetLoopFieldFactory(LoopFieldFactory factory) { InstalledFactory() = std::move(factory); }

std::unique_ptr<LoopFieldSource> MakeLoopField(double radius, const zelt::KorBase& model, double current) {
    // An empty std::function tests false, so installing nullptr returns to the engine path.
    if (InstalledFactory()) return InstalledFactory()(radius, model, current);
    return MakeEngineLoopField(radius, model, current);
}
