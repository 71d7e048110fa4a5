/*
 * Keeps one installed loop-field factory in a function-local static. MakeLoopField calls it when
 * one is set, and otherwise builds the engine's TEMLoop field.
 */
#include "shell/LoopField.h"

#include "engine/TEMLoop.h"

namespace {

LoopFieldFactory& InstalledFactory() {
    static LoopFieldFactory factory;
    return factory;
}

}  // namespace

void SetLoopFieldFactory(LoopFieldFactory factory) { InstalledFactory() = std::move(factory); }

std::unique_ptr<LoopFieldSource> MakeLoopField(double radius, const zelt::KorBase& model, double current) {
    if (InstalledFactory()) return InstalledFactory()(radius, model, current);
    return std::make_unique<LoopFieldOf<zelt::TEMLoop>>(radius, model, current);
}
