#pragma once
// How many layers the sounding set-up can take; the dialogs refuse larger counts.

// The earth model record holds 128 layers, and the layered-earth response also
// uses the entry after the last layer (the bottom half-space's index), so at most
// 127 resistivity layers can be computed.
constexpr int MaxResistivityLayers = 127;

// The forward model turns each water layer into 11 depth cells and adds one;
// its depth table holds 76 cells, so at most 6 water layers reach it.
constexpr int MaxWaterLayers = 6;
