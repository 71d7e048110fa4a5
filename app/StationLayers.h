#pragma once
// The layer list of a resistivity station file, as the station reader gives it
// to the layer-table dialog's Load. The reader is installed by the program; a
// test may install its own.
#include <functional>
#include <istream>
#include <stdexcept>
#include <vector>

struct StationLayerList {
    // The count the file announced for the list (the reader marks a list it
    // rejected with a count above its limit).
    int count = 0;
    std::vector<float> thickness;   // m
    std::vector<float> value;       // resistivity, ohm·m
};

// Reads one station record from a stream positioned after the file's first
// three lines and returns its layer list. Format errors inside the record are
// reported by the reader itself; a field that is no number raises the
// platform's conversion error.
using StationLayerReader = std::function<StationLayerList(std::istream& in)>;

// Raised by the reader when none is installed.
class StationReaderMissing : public std::runtime_error {
public:
    StationReaderMissing() : std::runtime_error("The station file reader is not available") {}
};

// The reader in use; nullptr restores the program's own.
void SetStationLayerReader(StationLayerReader reader);
StationLayerList ReadStationLayers(std::istream& in);

// The program's own reader (the station record reader's layer list).
StationLayerList ReadStationLayersWithStationReader(std::istream& in);
