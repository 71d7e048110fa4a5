// The inversion commands of the "Inverse" menu: the free-space inversion, the
// search of the regularisation factor, the program's own Occam inversion over
// the conductive earth and the Occam loop through the numerical library.
//
// Each builds its engine object for the one run, copies back what it needs and
// deletes it before it returns. A run that the engine refuses shows the
// engine's reason; a run whose library could not be bound (the binding has
// shown its message) and a refusal leave the set-up and the charts as they
// were and write no result. A free-space run whose result files could not be
// written draws its fit all the same and names the files. Diagnostic files
// may have been written by then: the free-space inversion and the search
// write the matrix they hand to the library ("A.TXT", "AT.TXT") before they
// bind it, the forward model writes "Re[A].TXT" whenever it computes E0, and
// "EoFromC.txt" when it is deleted. What the search refuses (the L-curve
// scans, a factor it cannot use) it refuses before any forward model exists,
// so that nothing is written.
#include "app/ForeWard.h"

#include "app/InProce.h"
#include "app/InvP.h"
#include "engine/FreeSpaceSearch.h"
#include "engine/Inversion1D.h"
#include "engine/LibraryBinding.h"
#include "engine/TZELTOccam.h"
#include "shell/InversionFiles.h"
#include "shell/LineSplitter.h"
#include "shell/SoundingLimits.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using platform::ToQString;

const QString kInversionTask = QStringLiteral("In inversing Surface NMR response.");

// Both Occam commands invert for 50 layers of 2 m (100 m of earth).
constexpr int kOccamLayers = 50;
constexpr float kOccamLayerThickness = 2.0f;
constexpr float kOwnOccamStartWater = 0.1f;
constexpr float kLibraryOccamStartWater = 0.05f;
constexpr int kOwnOccamIterations = 5;
constexpr float kOwnOccamTargetMisfit = 0.01f;
// The engine's search tries 50 factors.
constexpr int kSearchTrials = 50;

// The table of each of the library's L-curve scans (methods 4 and 5).
const char* ScanTable(int method) { return method == 4 ? "L2SMOOTH.txt" : "L2SIMPLE.txt"; }

// Every inversion needs at least one pulse, and the engine's tables hold 100.
bool PulsesFit(const zelt::SoundingSetup& setup) {
    if (setup.PulseCount >= 1 && setup.PulseCount <= zelt::kMaxPulses) return true;
    platform::ShowMessage(QString("The inversion takes 1 to %1 pulses; the sounding has %2.")
                              .arg(zelt::kMaxPulses)
                              .arg(setup.PulseCount));
    return false;
}

// Whether a library routine ran since construction. A library or routine that
// cannot be bound runs none, and the binding has said so itself.
class LibraryCalls {
public:
    bool Ran() const { return zelt::SolverBinding::CallCount() != before_; }

private:
    int before_ = zelt::SolverBinding::CallCount();
};

// What the inversion dialog asks for.
struct InversionChoice {
    int method;
    double alpha;
    std::optional<double> snr;  // dB, when noise is to be added
};

// A new inversion dialog, kept by the window until it goes (the one of the run
// before goes now). The boxes are read only on OK, all of them before anything
// is used; a box that holds no number raises the conversion error, a factor
// beyond its limits is refused with its message.
std::optional<InversionChoice> AskInversion(QWidget* window, bool readNoise) {
    delete InverseParam;
    auto* form = new TInverseParam(window);
    InverseParam = form;
    QObject::connect(form, &QObject::destroyed, [form] {
        if (InverseParam == form) InverseParam = nullptr;
    });
    if (form->ShowModal() != platform::mrOk) return std::nullopt;
    InversionChoice choice{form->INVMethod->ItemIndex(), platform::TextToFloat(form->Gama->text()), std::nullopt};
    if (readNoise && form->AddNoise->isChecked()) choice.snr = platform::TextToFloat(form->SNR->text());
    const platform::Utf8Text refusal = zelt::RegularizationFactorError(choice.alpha);
    if (!refusal.empty()) {
        platform::ShowMessage(ToQString(refusal));
        return std::nullopt;
    }
    return choice;
}

// Replaces the points of a series by (x[i], y[i]) and shows it.
void Redraw(QXYSeries* series, const std::vector<double>& x, const std::vector<double>& y) {
    series->clear();
    series->show();
    for (std::size_t i = 0; i < x.size(); ++i) platform::AddSorted(series, x[i], y[i]);
}

// The Occam driver's message as the message box shows it. Blanks are single
// bytes in GBK, so trimming the bytes trims characters.
QString OccamMessage(const platform::GbkText& message) {
    return ToQString(platform::GbkText(zelt::TrimBlanks(message.Bytes())));
}

// Pulse moments in A·ms, pulse by pulse.
std::vector<double> PulseMoments(const zelt::SoundingSetup& setup) {
    std::vector<double> q(static_cast<std::size_t>(setup.PulseCount));
    for (int i = 0; i < setup.PulseCount; ++i) q[i] = setup.PulseMoment(i);
    return q;
}

// n values times a factor.
template <class T>
std::vector<double> Scaled(const T* values, int n, double factor) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = values[i] * factor;
    return v;
}

}  // namespace

void TMainForm::InverseFreeSpaceClick() {
    if (!PulsesFit(Setup)) return;
    const std::optional<InversionChoice> choice = AskInversion(this, true);
    if (!choice) return;
    // The level stays for the Occam commands too.
    Setup.NoiseLevel = choice->snr.value_or(0.0);

    // The amplitudes in V: the engine replaces them by those of the current
    // model (with noise), then by the fitted ones.
    std::array<double, zelt::kMaxPulses> amplitude{};
    for (int i = 0; i < Setup.PulseCount; ++i) {
        amplitude[i] = std::sqrt(Setup.ReE0[i] * Setup.ReE0[i] + Setup.ImE0[i] * Setup.ImE0[i]);
    }

    std::unique_ptr<TInCal> progress = ShowProgress(kInversionTask);
    std::unique_ptr<zelt::TZELT> model = NewForwardModel();
    const LibraryCalls calls;
    model->InverseFreeSpace(choice->method, choice->alpha, amplitude.data(), Setup.NoiseLevel);
    const platform::Utf8Text error = model->ErrorText();
    // Result files that could not be written leave the fit in place: it is
    // drawn, and the files are named afterwards.
    const bool solved = calls.Ran() && (error.empty() || model->ResultsInPlace());
    // The E0 of the model whose amplitudes were inverted.
    if (solved) model->GetE0(Setup.ReE0.data(), Setup.ImE0.data());
    model.reset();
    progress.reset();
    if (!solved) {
        if (!error.empty()) platform::ShowMessage(ToQString(error));
        return;
    }

    if (zelt::IsParameterScan(choice->method)) {
        // No model, so no fitted amplitudes to draw.
        Series3->clear();
        Series3->hide();
    } else {
        Redraw(Series3, PulseMoments(Setup), Scaled(amplitude.data(), Setup.PulseCount, 1e9));
    }
    E0Chart->Refresh();
    RefreshCharts();
    if (!error.empty()) platform::ShowMessage(ToQString(error));
    if (zelt::IsParameterScan(choice->method)) {
        platform::ShowMessage(
            QString("The L-curve scan gives no model: its table is in \"%1\".").arg(ScanTable(choice->method)));
    }
}

void TMainForm::InverseOptimalAlfaClick() {
    if (!PulsesFit(Setup)) return;
    const std::optional<InversionChoice> choice = AskInversion(this, false);
    if (!choice) return;
    // Refused before the forward model exists: deleting it would rewrite the
    // E0 table "EoFromC.txt".
    const platform::Utf8Text refusal = zelt::SearchRefusal(choice->method, choice->alpha);
    if (!refusal.empty()) {
        platform::ShowMessage(ToQString(refusal));
        return;
    }
    QCoreApplication::processEvents();

    std::unique_ptr<zelt::TZELT> model = NewForwardModel();
    // The trials' misfits and factors and the chosen factor: the engine writes
    // them to "Gama.TXT".
    std::array<float, kSearchTrials> misfits{}, factors{};
    float best = 0.0f;
    const LibraryCalls calls;
    model->InverseOptimalAlfa(choice->method, choice->alpha, misfits.data(), factors.data(), &best);
    const platform::Utf8Text error = model->ErrorText();
    const bool solved = calls.Ran() && error.empty();
    if (solved) model->GetE0(Setup.ReE0.data(), Setup.ImE0.data());
    model.reset();
    if (!error.empty()) platform::ShowMessage(ToQString(error));
    if (solved) RefreshCharts();
}

void TMainForm::InverseConductivityOccamClick() {
    if (!PulsesFit(Setup)) return;
    // Cancel, or an answer that is no integer, keeps the second difference.
    int type = zelt::kSecondDifference;
    QString answer = "1";
    if (platform::InputQuery(QStringLiteral("Occam反演参数..."), QStringLiteral("模型约束方法:"), answer)) {
        type = platform::TextToIntDef(answer, zelt::kSecondDifference);
    }

    std::unique_ptr<TInCal> progress = ShowProgress(kInversionTask);
    int n = Setup.PulseCount;
    std::vector<float> moments(n), observed(n);
    for (int i = 0; i < n; ++i) {
        moments[i] = static_cast<float>(Setup.PulseMoment(i));
        observed[i] = static_cast<float>(Setup.AmplitudeNanoVolt(i));
    }
    zelt::ApplyNoise(Setup, observed.data());

    // The model vector: the water contents, then the thicknesses. A run that
    // does not succeed leaves the start model in it; the last thickness stays
    // 2 m in any case (the driver hands back all but the last).
    std::vector<float> model = zelt::OccamStartModel(kOccamLayers, kOwnOccamStartWater, kOccamLayerThickness);
    const zelt::KorBase& earth = Setup.Model;
    const int layers = std::clamp(earth.nRes, 0, zelt::kMaxLayers);
    std::vector<float> rho(layers), h(layers);
    for (int i = 0; i < layers; ++i) {
        rho[i] = static_cast<float>(earth.rho[i]);
        h[i] = static_cast<float>(earth.h[i]);
    }
    const zelt::SurveyRecord survey{static_cast<float>(Setup.LoopRadius), static_cast<float>(Setup.PulseLength[0]),
                                    Setup.B0, Setup.Inclination};

    auto driver = std::make_unique<zelt::Inversion1D<zelt::TZELTOccam>>(1, &n, moments.data(), observed.data(),
                                                                        kOccamLayers, model.data());
    driver->SetIterations(kOwnOccamIterations, kOwnOccamTargetMisfit);
    if (!driver->SetSurvey(survey) || !driver->SetResistivityLayers(earth.nRes, rho.data(), h.data())) {
        const platform::GbkText refusal = driver->MessageText();
        driver.reset();
        progress.reset();
        platform::ShowMessage(OccamMessage(refusal));
        return;
    }
    // The data actually inverted.
    const std::vector<double> q = PulseMoments(Setup);
    Redraw(Series1, q, Scaled(observed.data(), n, 1.0));
    E0Chart->Refresh();

    driver->Occam(type);
    int count = kOccamLayers;
    platform::GbkText failure;
    if (driver->Succeeded()) {
        driver->GetModel(&count, model.data());
    } else {
        failure = driver->MessageText();
    }
    std::vector<float> computed(zelt::kMaxPulses);  // V
    int pulses = 0;
    driver->GetE0Amplitude(&pulses, computed.data());
    driver.reset();

    zelt::WriteWaterProfile(zelt::kWaterProfileFile, count, model.data(), model.data() + count);
    progress.reset();
    if (!failure.empty()) platform::ShowMessage(OccamMessage(failure));

    const std::vector<double> fit = Scaled(computed.data(), n, 1e9);
    Redraw(Series3, q, fit);
    E0Chart->Refresh();
    std::vector<zelt::FitPoint> points;
    for (int i = 0; i < n; ++i) points.push_back({q[i], observed[i], fit[i]});
    zelt::WriteFitComparison(zelt::kFitComparisonFile, std::move(points));
}

void TMainForm::TestOccam1Click() {
    if (!PulsesFit(Setup)) return;
    std::unique_ptr<TInCal> progress = ShowProgress(kInversionTask);
    const int n = Setup.PulseCount;
    const std::vector<double> q = PulseMoments(Setup);
    std::vector<float> noisy(n);
    for (int i = 0; i < n; ++i) noisy[i] = static_cast<float>(Setup.AmplitudeNanoVolt(i));
    zelt::ApplyNoise(Setup, noisy.data());
    const std::vector<double> observed = Scaled(noisy.data(), n, 1.0);

    const std::vector<float> start = zelt::OccamStartModel(kOccamLayers, kLibraryOccamStartWater, kOccamLayerThickness);
    auto model = std::make_unique<zelt::TZELTOccam>(Setup.Inclination, Setup.B0, n, Setup.Current.data(),
                                                    Setup.PulseLength.data(), Setup.LoopRadius, Setup.Model);
    const LibraryCalls calls;
    bool solved = model->SetWaterLayers(kOccamLayers, start.data());
    if (solved) {
        model->OccamByLibrary(n, q.data(), observed.data(), Setup.ConstrainMode);
        solved = calls.Ran() && model->ErrorText().empty();
    }
    const platform::Utf8Text error = model->ErrorText();
    std::vector<float> computed(zelt::kMaxPulses);  // V
    int pulses = 0;
    if (solved) model->GetE0Amplitude(&pulses, computed.data());
    model.reset();
    progress.reset();
    if (!error.empty()) platform::ShowMessage(ToQString(error));
    if (!solved) return;

    Redraw(Series1, q, observed);
    Redraw(Series3, q, Scaled(computed.data(), n, 1e9));
    E0Chart->Refresh();
}
