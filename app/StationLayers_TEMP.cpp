// TEMPORARY: stands in until the station record reader is merged; it then
// becomes
//   TStation station; in >> station;
//   return {station.LayerList.count, station.LayerList.x, station.LayerList.y};
#include "app/StationLayers.h"

StationLayerList ReadStationLayersWithStationReader(std::istream&) { throw StationReaderMissing(); }
