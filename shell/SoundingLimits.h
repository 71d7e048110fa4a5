#pragma once
// How many layers the sounding set-up can take; the dialogs refuse larger counts.
#include "engine/KorBase.h"
#include "engine/TZELT.h"

// The layered-earth response indexes its 128-entry tables with the layer
// count itself, so 127 resistivity layers can be computed.
constexpr int MaxResistivityLayers = zelt::kMaxResistivityLayers;

// The forward model turns each water layer into a gap cell and ten cells of a
// tenth of its thickness, and closes the column with one more cell; its depth
// table holds kMaxCells cells.
constexpr int MaxWaterLayers = (zelt::kMaxCells - 1) / 11;
