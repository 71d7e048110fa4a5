#pragma once
// Which part of the loop field tips the protons.
//
// Only the loop field perpendicular to the earth's field B0 rotates the
// magnetisation. Frame: x along the horizontal direction of B0, y to its side,
// z down; B0 points along (cos I, 0, sin I), the inclination I measured from
// the horizontal and positive downwards. At azimuth φ (from x) the loop field
// is Hr·(cos φ, sin φ, 0) + Hz·(0, 0, 1), with Hz positive downwards as the
// loop field is computed. Its two components across B0 are those along
// (0, 1, 0) and (−sin I, 0, cos I).
#include <complex>

namespace zelt {

struct TransverseField {
    std::complex<double> a;  // along (0, 1, 0)
    std::complex<double> b;  // along (−sin I, 0, cos I)
};

inline TransverseField FieldAcrossEarthField(std::complex<double> hr, std::complex<double> hz, double sinPhi,
                                             double cosPhi, double sinI, double cosI) {
    return {hr * sinPhi, hz * cosI - hr * cosPhi * sinI};
}

}  // namespace zelt
