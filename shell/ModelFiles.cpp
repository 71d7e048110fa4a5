#include "shell/ModelFiles.h"

#include "platform/core/Conversions.h"
#include "platform/core/FileNames.h"
#include "platform/core/Gbk.h"
#include "shell/LineSplitter.h"
#include "shell/ShellHost.h"
#include "shell/ShellTexts.h"
#include "shell/SoundingLimits.h"
#include "shell/Station.h"

#include <fstream>
#include <istream>
#include <ostream>

namespace zelt {
namespace {

// A model file that cannot be read, with the reason to show.
struct BadModelFile {
    platform::GbkText reason;
};

// The model file as a stream of white-space-separated numbers.
class NumberStream {
public:
    explicit NumberStream(std::istream& in) : in_(in) {}
    double Real() { return FieldToFloat(Next()); }
    // A count, refused (with `error`'s sentence) outside the program's range
    // before any value it counts is read.
    int Count(platform::Utf8Text (*error)(int)) {
        const int n = FieldToInt(Next());
        const platform::Utf8Text reason = error(n);
        if (!reason.empty()) throw BadModelFile{platform::ToGbk(reason)};
        return n;
    }

private:
    std::string Next() {
        std::string token;
        if (!(in_ >> token)) throw BadModelFile{platform::GbkText("The file ends before its last value.")};
        return token;
    }
    std::istream& in_;
};

void CannotReadModelFile(const platform::GbkText& fileName, const platform::GbkText& reason) {
    Shell().ShowMessage(platform::GbkText("Can not read model data from \"") + fileName + platform::GbkText("\"!\n") +
                        reason);
}

void RejectSounding() { Shell().MessageBox(texts::kOpenFailed, texts::kHintCaption, MessageIcon::Error); }

// The set-up a sounding file gives replaces the set-up when it keeps to the
// set-up's limits; otherwise the mismatch is shown and nothing changes.
bool TakeSounding(SoundingSetup& setup, SoundingSetup&& next) {
    if (!SetupLimitError(next).empty()) {
        RejectSounding();
        return false;
    }
    setup = std::move(next);
    return true;
}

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

// The set-up as the model file gives it, every count and value within the
// program's limits; BadModelFile or the conversion error otherwise.
SoundingSetup ParseModelFile(std::istream& in, const SoundingSetup& setup) {
    SoundingSetup next = setup;
    NumberStream numbers(in);
    next.LoopRadius = numbers.Real();
    next.B0 = numbers.Real() * 1e-9;
    next.Inclination = FromDegrees(numbers.Real());
    next.ReplacePulseArrays(numbers.Count(PulseCountError));
    for (int i = 0; i < next.PulseCount; ++i) {
        next.Current[i] = numbers.Real();
        next.PulseLength[i] = numbers.Real();
    }
    KorBase& model = next.Model;
    model.nRes = numbers.Count(ResistivityLayerCountError);
    for (int i = 0; i < model.nRes; ++i) {
        model.rho[i] = numbers.Real();
        model.h[i] = numbers.Real();
    }
    model.nWater = numbers.Count(WaterLayerCountError);
    for (int i = 0; i < model.nWater; ++i) {
        model.water[i] = numbers.Real();
        model.ztop[i] = numbers.Real();
        model.thick[i] = numbers.Real();
    }
    const platform::Utf8Text reason = SetupLimitError(next);
    if (!reason.empty()) throw BadModelFile{platform::ToGbk(reason)};
    return next;
}

}  // namespace

bool ReadModelFile(std::istream& in, SoundingSetup& setup, const platform::GbkText& fileName) {
    try {
        setup = ParseModelFile(in, setup);
        return true;
    } catch (const platform::EConvertError& e) {
        // The conversion's message quotes the file's text, in UTF-8.
        CannotReadModelFile(fileName, platform::ToGbk(platform::Utf8Text(std::string(e.what()) + ".")));
    } catch (const BadModelFile& e) {
        CannotReadModelFile(fileName, e.reason);
    }
    return false;
}

bool ReadModelFile(const std::string& path, SoundingSetup& setup) {
    // The message names the file as the file system does (UTF-8), in GBK.
    const platform::GbkText name = platform::ToGbk(platform::Utf8Text(path));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CannotReadModelFile(name, platform::GbkText("The file cannot be opened."));
        return false;
    }
    SoundingSetup next = setup;
    if (!ReadModelFile(in, next, name)) return false;
    in.close();
    if (in.fail()) {
        Shell().ShowMessage(platform::GbkText("Can not close model data \"") + name + platform::GbkText("\"!"));
        return false;
    }
    setup = std::move(next);
    return true;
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
    const double fieldNanoTesla = FieldToFloat(fields[1]);
    const double angle = FieldToFloat(fields[2]);
    const double pulseLengthMs = FieldToFloat(fields[3]);
    platform::StrToIntDef(fields[4], 1);  // a count the file carries; not used
    const double loopRadius = FieldToFloat(fields[5]);
    // The pulse length is held in single precision, in ms and then in s.
    const float tau = PulseLengthFromControlFile(pulseLengthMs);
    if (!(pulseLengthMs > 0) || !Fits(pulseLengthMs, kPulseLengthLimit) || !(tau > 0)) {
        RejectSounding();
        return false;
    }
    SoundingSetup next = setup;
    next.B0 = fieldNanoTesla * 1e-9;
    next.Inclination = FromDegrees(angle);
    next.LoopRadius = loopRadius;
    next.SetPulseLengthKeepingMoments(tau);
    return TakeSounding(setup, std::move(next));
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
    if (!PulseCountError(data.count).empty() || !WaterLayerCountError(layers.count).empty()) {
        RejectSounding();
        return false;
    }

    SoundingSetup next = setup;
    next.ReplacePulseArrays(data.count);
    for (int i = 0; i < data.count; ++i) {
        // The pulse moment in A·ms to the current in A of a standard pulse.
        next.Current[i] = (data.x[i] / kStandardPulseLength) * 0.001;
        next.PulseLength[i] = kStandardPulseLength;
        next.ReE0[i] = data.y[i] * 1e-9;  // nV to V
        next.ImE0[i] = 0;
    }
    // The layers lie on one another from the surface down; the entry after the
    // last one holds the depth of its bottom.
    KorBase& model = next.Model;
    model.nWater = layers.count;
    model.ztop[0] = 0;
    for (int i = 0; i < layers.count; ++i) {
        model.water[i] = layers.y[i];
        model.thick[i] = layers.x[i];
        model.ztop[i + 1] = model.ztop[i] + model.thick[i];
    }
    model.nRes = 1;
    model.rho[0] = 1e6;
    model.h[0] = 100;
    return TakeSounding(setup, std::move(next));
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
