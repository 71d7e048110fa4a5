#include "ComClass/relaxation/TestRecords.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/Console.h"
#include "ComClass/common/FreeFormatReader.h"

#include <cmath>
#include <fstream>
#include <string_view>

namespace zelt::relaxation {

namespace {

// Reads up to ndata statements of `width` numbers; keep(i, values) stores
// sample i (0-based). ndata counts the samples stored so far, so it is right
// on every way out.
template <class Keep>
void ReadSamples(std::istream& in, std::int32_t& ndata, int width, Keep&& keep) {
    const std::int32_t capacity = ndata;
    ndata = 0;
    FreeFormatReader reader(in);
    double values[1 + kSignalColumns];
    while (ndata < capacity && reader.Read(values, static_cast<std::size_t>(width))) {
        keep(ndata, values);
        ++ndata;
    }
}

constexpr std::string_view kDataFileNotice[] = {
    "|---------------------------------------------------|",
    "|                                                   |",
    "|               Notice in Data File                 |",
    "|                    *   *   *                      |",
    "|                                                   |",
    "|    Data File Format:                              |",
    "|                                                   |",
    "|                 t(ms)     FID(p.u.)               |",
    "|                                                   |",
    "|    Is your file format correct?                   |",
    "|                                                   |",
    "|---------------------------------------------------|",
};

}  // namespace

void ReadTimeAmplitude(std::istream& in, double* y, double* t, std::int32_t& ndata) {
    ReadSamples(in, ndata, 2, [&](std::int32_t i, const double* v) {
        t[i] = v[0];
        y[i] = v[1];
    });
}

void ReadSignalColumn(std::istream& in, double* y, double* t, std::int32_t& ndata, std::int32_t iy) {
    const int column = iy >= 1 && iy <= kSignalColumns ? iy : 1;
    ReadSamples(in, ndata, 1 + kSignalColumns, [&](std::int32_t i, const double* v) {
        t[i] = v[0];
        y[i] = v[column];
    });
}

void GetY(double* y, double* t, std::int32_t& ndata) {
    for (std::string_view line : kDataFileNotice) ConsoleLine(line);
    std::ifstream in("2.DAT");
    if (!in) {
        ndata = 0;
        ConsoleLine(" FILE WAS NOT FOUND");
        return;
    }
    ReadTimeAmplitude(in, y, t, ndata);
}

void GetAyFromYs(double* y, double* t, std::int32_t& ndata, std::int32_t iy) {
    std::ifstream in("diseal5b.DAT");
    if (!in) {
        ndata = 0;
        return;
    }
    ReadSignalColumn(in, y, t, ndata, iy);
}

void Synchronize(std::int32_t ndata, const float* t, float* y, float d) {
    for (std::int32_t i = 0; i < ndata; ++i) {
        const double ti = t[i];
        const float fast = static_cast<float>(2.5f * std::exp(-ti / 10.0f));
        y[i] = static_cast<float>(5.0f * std::exp(-ti / 50.0f) + fast);
        y[i] = y[i] + d;
    }
}

}  // namespace zelt::relaxation

ZELT_EXPORT void GET_Y(double* Y, double* T, std::int32_t* NDATA) {
    zelt::RunAtBoundary([&] { zelt::relaxation::GetY(Y, T, *NDATA); });
}
ZELT_DECORATED(GET_Y, 12)
