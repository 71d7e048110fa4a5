#pragma once
// The loop's magnetic field over the layered earth, as the loop-field check
// dialog asks for it: a seam between the dialog and the engine's loop-field
// object, so that the dialog can be tested with a field of known form.
#include "engine/KorBase.h"
#include "platform/core/EncodedText.h"

#include <complex>
#include <functional>
#include <memory>

class LoopFieldSource {
public:
    virtual ~LoopFieldSource() = default;
    // Empty when the fields can be computed, else the reason to show.
    virtual platform::Utf8Text ModelError() const { return {}; }
    // Frequency f in Hz, radius r and depth z in m; the field in A/m.
    // `converged` := false when the value's integral did not converge (the
    // value is then not to be used).
    virtual std::complex<double> CalcHr(double f, double r, double z, bool& converged) = 0;
    virtual std::complex<double> CalcHz(double f, double r, double z, bool& converged) = 0;
    // Over a homogeneous earth of the first layer's resistivity.
    virtual std::complex<double> CalcHzHalfSpace(double f, double r, double z, bool& converged) = 0;
    // At the loop's centre on such a half-space, in closed form.
    virtual std::complex<double> CalcHzCentreHalfSpace(double f) = 0;
};

// The field of an engine loop-field class constructed with (radius, model, current).
template <class Loop>
class LoopFieldOf : public LoopFieldSource {
public:
    LoopFieldOf(double radius, const zelt::KorBase& model, double current) : loop_(radius, model, current) {}
    platform::Utf8Text ModelError() const override { return loop_.FieldModelError(); }
    std::complex<double> CalcHr(double f, double r, double z, bool& converged) override {
        int status = 0;
        const std::complex<double> v = loop_.CalcHr(f, r, z, status);
        converged = status == 0;
        return v;
    }
    std::complex<double> CalcHz(double f, double r, double z, bool& converged) override {
        int status = 0;
        const std::complex<double> v = loop_.CalcHz(f, r, z, status);
        converged = status == 0;
        return v;
    }
    std::complex<double> CalcHzHalfSpace(double f, double r, double z, bool& converged) override {
        int status = 0;
        const std::complex<double> v = loop_.CalcHzHalfSpace(f, r, z, status);
        converged = status == 0;
        return v;
    }
    std::complex<double> CalcHzCentreHalfSpace(double f) override { return loop_.CalcHzCentreHalfSpace(f); }

private:
    Loop loop_;
};

// Makes the field of a loop of the given radius (m) and current (A) over model.
using LoopFieldFactory =
    std::function<std::unique_ptr<LoopFieldSource>(double radius, const zelt::KorBase& model, double current)>;

// The factory in use; nullptr restores the engine's loop field (TEMLoop).
void SetLoopFieldFactory(LoopFieldFactory factory);
std::unique_ptr<LoopFieldSource> MakeLoopField(double radius, const zelt::KorBase& model, double current);
