#include "shell/LoopField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

zelt::KorBase ResistiveEarth(double rho) {
    zelt::KorBase model;
    model.nRes = 1;
    model.rho[0] = rho;
    model.h[0] = 100;
    return model;
}

// The default source is the engine's loop field: over a very resistive earth
// the field on the loop's axis is the free-space field I·R²/(2·(R² + z²)^(3/2)).
TEST(LoopField, DefaultSourceIsTheEngineField) {
    const double R = 50, I = 2;
    auto field = MakeLoopField(R, ResistiveEarth(1e8), I);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->ModelError().empty());
    for (double z : {1.0, 25.0, 80.0}) {
        const double exact = I * R * R / (2 * std::pow(R * R + z * z, 1.5));
        bool converged = false;
        const std::complex<double> hz = field->CalcHz(2000, 0, z, converged);
        EXPECT_TRUE(converged) << "z = " << z;
        EXPECT_NEAR(hz.real(), exact, 1e-4 * I / (2 * R)) << "z = " << z;
        EXPECT_NEAR(hz.imag(), 0.0, 1e-4 * I / (2 * R)) << "z = " << z;
    }
}

// A model the engine cannot compute is named, not computed.
TEST(LoopField, ModelThatCannotBeComputedIsNamed) {
    auto field = MakeLoopField(50, ResistiveEarth(-1), 1);
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->ModelError().empty());
}

// A factory replaces the source until it is reset to the engine's.
TEST(LoopField, FactoryReplacesTheSourceUntilReset) {
    struct Constant : LoopFieldSource {
        std::complex<double> CalcHr(double, double, double, bool&) override { return 1; }
        std::complex<double> CalcHz(double, double, double, bool&) override { return 2; }
        std::complex<double> CalcHzHalfSpace(double, double, double, bool&) override { return 3; }
        std::complex<double> CalcHzCentreHalfSpace(double) override { return 4; }
    };
    double seenRadius = 0, seenCurrent = 0;
    SetLoopFieldFactory([&](double radius, const zelt::KorBase&, double current) {
        seenRadius = radius;
        seenCurrent = current;
        return std::make_unique<Constant>();
    });
    auto replaced = MakeLoopField(30, ResistiveEarth(100), 7);
    SetLoopFieldFactory(nullptr);
    bool converged = true;
    EXPECT_EQ(replaced->CalcHz(1, 1, 1, converged), std::complex<double>(2));
    EXPECT_EQ(seenRadius, 30);
    EXPECT_EQ(seenCurrent, 7);
    auto engine = MakeLoopField(50, ResistiveEarth(1e8), 1);
    EXPECT_NE(engine->CalcHz(2000, 0, 1, converged), std::complex<double>(2));
}

}  // namespace
