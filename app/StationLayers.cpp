/*
 * Reads a station's layer list with a reader installed at run time, or with the program's own
 * reader when none is installed.
 */
#include "app/StationLayers.h"

namespace {

StationLayerReader& InstalledReader() {
    // A function-local static exists on first use, whatever order the files' statics are
    // initialised in.
    static StationLayerReader reader;
    return reader;
}

}  // namespace

void SetStationLayerReader(StationLayerReader reader) { InstalledReader() = std::move(reader); }

StationLayerList ReadStationLayers(std::istream& in) {
    // An empty std::function tests false, so installing nullptr restores the program's reader.
    if (InstalledReader()) return InstalledReader()(in);
    return ReadStationLayersWithStationReader(in);
}
