#include "shell/ModelFiles.h"

#include "platform/core/Conversions.h"
#include "platform/core/FileNames.h"
#include "platform/core/Gbk.h"
#include "shell/LineSplitter.h"
#include "shell/ShellHost.h"
#include "shell/ShellTexts.h"
#include "shell/Station.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>

namespace zelt {
namespace {

struct BadModelFile {};

// The model file as a stream of white-space-separated numbers.
class NumberStream {
public:
    explicit NumberStream(std::istream& in) : in_(in) {}
    double Real() { return platform::StrToFloat(Next()); }
    int Count(int limit) {
        const int n = platform::StrToInt(Next());
        if (n < 0 || n > limit) throw BadModelFile{};
        return n;
    }

private:
    std::string Next() {
        std::string token;
        if (!(in_ >> token)) throw BadModelFile{};
        return token;
    }
    std::istream& in_;
};

void RejectModelFile() {
    Shell().ShowMessage(texts::kCannotExecute);
    Shell().Terminate();
}

void RejectSounding() { Shell().MessageBox(texts::kOpenFailed, texts::kHintCaption, MessageIcon::Error); }

// The model file writes the angle as radians × 180 × (1/π); an angle for which
// that overflows could not be written back.
bool WritableAngle(double radians) { return std::isfinite(ToDegrees(radians)); }

// Reads the first two lines and tests the second for the surface NMR marker;
// shows the mismatch message when it is missing.
bool SurfaceNmrHeader(std::istream& in) {
    std::string title, purpose;
    ReadTextLine(in, title);
    ReadTextLine(in, purpose);
    if (platform::GbkContains(purpose, texts::kSurfaceNmrMarker)) return true;
    RejectSounding();
    return false;
}

}  // namespace

bool ReadModelFile(std::istream& in, SoundingSetup& setup) {
    SoundingSetup next = setup;
    try {
        NumberStream numbers(in);
        next.LoopRadius = numbers.Real();
        next.B0 = numbers.Real() * 1e-9;
        next.Inclination = numbers.Real() * (1.0 / 180) * kPi;
        if (!WritableAngle(next.Inclination)) throw BadModelFile{};
        next.ReplacePulseArrays(numbers.Count(kMaxPulses));
        for (int i = 0; i < next.PulseCount; ++i) {
            next.Current[i] = numbers.Real();
            next.PulseLength[i] = numbers.Real();
        }
        KorBase& model = next.Model;
        model.nRes = numbers.Count(kMaxLayers);
        for (int i = 0; i < model.nRes; ++i) {
            model.rho[i] = numbers.Real();
            model.h[i] = numbers.Real();
        }
        model.nWater = numbers.Count(kMaxLayers);
        for (int i = 0; i < model.nWater; ++i) {
            model.water[i] = numbers.Real();
            model.ztop[i] = numbers.Real();
            model.thick[i] = numbers.Real();
        }
    } catch (const platform::EConvertError&) {
        RejectModelFile();
        return false;
    } catch (const BadModelFile&) {
        RejectModelFile();
        return false;
    }
    setup = std::move(next);
    return true;
}

bool ReadModelFile(const std::string& path, SoundingSetup& setup) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RejectModelFile();
        return false;
    }
    return ReadModelFile(in, setup);
}

void WriteModelFile(std::ostream& out, const SoundingSetup& setup) {
    WriteNumberLine(out, {setup.LoopRadius}, "");
    WriteNumberLine(out, {setup.B0 * 1e9}, "");
    WriteNumberLine(out, {ToDegrees(setup.Inclination)}, "");
    out << setup.PulseCount << '\n';
    for (int i = 0; i < setup.PulseCount; ++i) WriteNumberLine(out, {setup.Current[i], setup.PulseLength[i]}, "  ");
    const KorBase& model = setup.Model;
    out << model.nRes << '\n';
    for (int i = 0; i < model.nRes; ++i) WriteNumberLine(out, {model.rho[i], model.h[i]}, "  ");
    out << model.nWater << '\n';
    for (int i = 0; i < model.nWater; ++i) WriteNumberLine(out, {model.water[i], model.ztop[i], model.thick[i]}, "  ");
}

bool WriteModelFile(const std::string& chosenName, const SoundingSetup& setup) {
    std::ofstream out(platform::ChangeFileExt(chosenName, ".mod"), std::ios::binary);
    if (!out) return false;
    WriteModelFile(out, setup);
    out.close();
    return !out.fail();
}

bool ReadControlFile(std::istream& in, SoundingSetup& setup) {
    if (!SurfaceNmrHeader(in)) return false;
    std::string skipped, values;
    ReadTextLine(in, skipped);
    ReadTextLine(in, values);
    const std::vector<std::string> fields = SplitFields(values);
    if (fields.size() < 6) {
        RejectSounding();
        return false;
    }
    const double fieldNanoTesla = platform::StrToFloat(fields[1]);
    const double angle = platform::StrToFloat(fields[2]);
    const float pulseLengthMs = static_cast<float>(platform::StrToFloat(fields[3]));
    platform::StrToIntDef(fields[4], 1);  // a count the file carries; not used
    const double loopRadius = platform::StrToFloat(fields[5]);
    // The pulse length in s, held in single precision: beyond its range
    // (1e39 ms) it would be an infinity and every pulse moment undefined.
    const float tau = static_cast<float>(pulseLengthMs * 0.001);
    const double inclination = angle * (1.0 / 180) * kPi;
    if (!(tau > 0) || !std::isfinite(tau) || !WritableAngle(inclination)) {
        RejectSounding();
        return false;
    }
    // Every pulse keeps its moment q = I·τ under the new pulse length; a
    // current that would overflow refuses the file as well.
    std::vector<double> currents(setup.PulseCount);
    for (int i = 0; i < setup.PulseCount; ++i) {
        currents[i] = setup.Current[i] * setup.PulseLength[i] / tau;
        if (!std::isfinite(currents[i])) {
            RejectSounding();
            return false;
        }
    }
    setup.B0 = fieldNanoTesla * 1e-9;
    setup.Inclination = inclination;
    setup.LoopRadius = loopRadius;
    for (int i = 0; i < setup.PulseCount; ++i) {
        setup.PulseLength[i] = tau;
        setup.Current[i] = currents[i];
    }
    return true;
}

bool ReadControlFile(const std::string& path, SoundingSetup& setup) {
    std::ifstream in(path, std::ios::binary);
    return in && ReadControlFile(in, setup);
}

bool ReadSoundingFile(std::istream& in, SoundingSetup& setup) {
    if (!SurfaceNmrHeader(in)) return false;
    std::string skipped;
    ReadTextLine(in, skipped);
    TStation station;
    if (!(in >> station)) {
        // A format error has been reported by the station reader already.
        if (station.DataList.count != kFailedListCount && station.ExtraList.count != kFailedListCount &&
            station.LayerList.count != kFailedListCount)
            RejectSounding();
        return false;
    }
    const xy& data = station.DataList;
    const xy& layers = station.LayerList;
    if (data.count > kMaxPulses || layers.count > kMaxLayers) {
        RejectSounding();
        return false;
    }

    SoundingSetup next = setup;
    next.ReplacePulseArrays(data.count);
    for (int i = 0; i < data.count; ++i) {
        next.Current[i] = (data.x[i] / 0.04) * 0.001;  // pulse moment in A·ms at 0.04 s to A
        next.PulseLength[i] = 0.04;
        next.ReE0[i] = data.y[i] * 1e-9;  // nV to V
        next.ImE0[i] = 0;
    }
    // The layers lie on one another from the surface down; the entry after the
    // last one holds the depth of its bottom where the table has room.
    KorBase& model = next.Model;
    model.nWater = layers.count;
    model.ztop[0] = 0;
    for (int i = 0; i < layers.count; ++i) {
        model.water[i] = layers.y[i];
        model.thick[i] = layers.x[i];
        if (i + 1 < kMaxLayers) model.ztop[i + 1] = model.ztop[i] + model.thick[i];
    }
    model.nRes = 1;
    model.rho[0] = 1e6;
    model.h[0] = 100;
    setup = std::move(next);
    return true;
}

bool ReadSoundingFile(const std::string& path, SoundingSetup& setup) {
    std::ifstream in(path, std::ios::binary);
    return in && ReadSoundingFile(in, setup);
}

void OpenSoundingData(const std::string& fileName, SoundingSetup& setup) {
    ReadControlFile(platform::ChangeFileExt(fileName, ".mrs"), setup);
    ReadSoundingFile(platform::ChangeFileExt(fileName, ".ves"), setup);
}

}  // namespace zelt
