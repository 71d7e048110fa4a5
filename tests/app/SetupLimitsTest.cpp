// Every way into the sounding set-up keeps to one rule: a value that a file of
// the program could not give back, or that would overflow a single-precision
// step of the engine, is refused with the entry's own message and the set-up
// stays; a value up to the limit is taken as it is.
#include "MainWindowFixture.h"
#include "app/Parameter.h"
#include "app/SetPulse.h"
#include "app/config.h"
#include "app/hrhz.h"
#include "app/newmodel.h"
#include "shell/FileFixtures.h"
#include "shell/LoopField.h"
#include "shell/SetupCompare.h"
#include "shell/SoundingLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::MainWindowTest;
using zelt_test::SameSetup;

// The values, each in the unit the dialogs and most files give it (the model
// file gives the pulse length in s, the station file a pulse as its moment in
// A·ms at 0.04 s).
enum class Value {
    LoopRadius,      // m
    Field,           // nT
    Angle,           // degrees
    PulseLength,     // ms
    Current,         // A, of a pulse of 0.04 s
    Resistivity,     // ohm·m, of the first resistivity layer
    Thickness,       // m, of the first resistivity layer
    WaterContent,    // of the first water layer
    WaterTop,        // m
    WaterThickness,  // m
    Amplitude,       // nV, of the first pulse
};

struct Quantity {
    const char* what;  // as the set-up's limit check names it
    const zelt::ValueLimit& limit;
    double (*held)(const zelt::SoundingSetup&);  // the value the set-up holds, in the value's unit
};

const Quantity& Of(Value v) {
    using S = const zelt::SoundingSetup&;
    static const Quantity quantities[] = {
        {"The loop radius", zelt::kLoopRadiusLimit, [](S s) { return s.LoopRadius; }},
        {"The earth's field", zelt::kFieldLimit, [](S s) { return s.B0 * 1e9; }},
        {"The angle of the field", zelt::kAngleLimit, [](S s) { return zelt::ToDegrees(s.Inclination); }},
        {"The length of pulse 1", zelt::kPulseLengthLimit, [](S s) { return s.PulseLength[0] * 1000; }},
        {"The moment of pulse 1", zelt::kPulseMomentLimit, [](S s) { return s.Current[0]; }},
        {"The resistivity of resistivity layer 1", zelt::kLayerValueLimit, [](S s) { return s.Model.rho[0]; }},
        {"The thickness of resistivity layer 1", zelt::kLayerValueLimit, [](S s) { return s.Model.h[0]; }},
        {"The water content of water layer 1", zelt::kLayerValueLimit, [](S s) { return s.Model.water[0]; }},
        {"The top of water layer 1", zelt::kLayerValueLimit, [](S s) { return s.Model.ztop[0]; }},
        {"The thickness of water layer 1", zelt::kLayerValueLimit, [](S s) { return s.Model.thick[0]; }},
        {"The amplitude of pulse 1", zelt::kAmplitudeLimit, [](S s) { return s.AmplitudeNanoVolt(0); }},
    };
    return quantities[static_cast<int>(v)];
}

QString SetupText(Value v) { return platform::ToQString(zelt::LimitText(Of(v).what, Of(v).limit)); }

struct Case {
    Value value;
    const char* text;
    bool taken;
};

// At the limit and its negative (taken), one unit of the sixth digit beyond it
// and far beyond it (refused).
const Case kCases[] = {
    {Value::LoopRadius, "3.4e38", true},
    {Value::LoopRadius, "-3.4e38", true},
    {Value::LoopRadius, "3.40001e38", false},
    {Value::LoopRadius, "1e300", false},
    {Value::Field, "4.57e15", true},
    {Value::Field, "-4.57e15", true},
    {Value::Field, "4.57001e15", false},
    {Value::Field, "1e39", false},
    {Value::Angle, "5.72e307", true},
    {Value::Angle, "-5.72e307", true},
    {Value::Angle, "5.72001e307", false},
    {Value::Angle, "1e308", false},
    {Value::PulseLength, "3.4e38", true},
    {Value::PulseLength, "3.40001e38", false},
    {Value::PulseLength, "1e39", false},
    {Value::Current, "8.5e36", true},
    {Value::Current, "-8.5e36", true},
    {Value::Current, "8.50003e36", false},
    {Value::Current, "1e39", false},
    {Value::Resistivity, "3.4e38", true},
    {Value::Resistivity, "3.40001e38", false},
    {Value::Resistivity, "1e300", false},
    {Value::Thickness, "3.4e38", true},
    {Value::Thickness, "3.40001e38", false},
    {Value::WaterContent, "3.4e38", true},
    {Value::WaterContent, "-3.4e38", true},
    {Value::WaterContent, "3.40001e38", false},
    {Value::WaterContent, "1.7e308", false},
    {Value::WaterTop, "3.4e38", true},
    {Value::WaterTop, "3.40001e38", false},
    {Value::WaterThickness, "3.4e38", true},
    {Value::WaterThickness, "3.40001e38", false},
    {Value::Amplitude, "3.4e38", true},
    {Value::Amplitude, "3.40001e38", false},
};

QString Sixdigits(double v) { return QString::number(v, 'g', 6); }

TEST_F(MainWindowTest, EveryEntryTakesValuesUpToTheirLimitsAndRefusesTheRest) {
    const QString openFailed = "打开数据文件失败!\n文件数据格式不一致.";
    const QString modelPath = QString::fromStdString(Path("limits.mod").string());
    const auto writeText = [this](const char* name, const std::string& text) {
        std::ofstream(Path(name), std::ios::binary) << text;
    };
    const auto open = [&](const char* name, int filterIndex) {
        dialogs.fileAnswers = {QString::fromStdString(Path(name).string())};
        dialogs.filterAnswers = {filterIndex};
        window->Open->trigger();
    };
    const auto std = [](const QString& s) { return s.toStdString(); };

    // A model file: the default set-up with one value replaced.
    const auto modelFile = [&](Value v, const QString& t) {
        QString pulse = "3  0.04", layer = "1e5  100", water = "0.3  20  10";
        QString radius = "50", field = "50000", angle = "0";
        if (v == Value::LoopRadius) radius = t;
        if (v == Value::Field) field = t;
        if (v == Value::Angle) angle = t;
        if (v == Value::PulseLength) pulse = "1e-3  " + Sixdigits(t.toDouble() / 1000);
        if (v == Value::Current) pulse = t + "  0.04";
        if (v == Value::Resistivity) layer = t + "  100";
        if (v == Value::Thickness) layer = "1e5  " + t;
        if (v == Value::WaterContent) water = t + "  20  10";
        if (v == Value::WaterTop) water = "0.3  " + t + "  10";
        if (v == Value::WaterThickness) water = "0.3  20  " + t;
        writeText("limits.mod", std(radius + "\n" + field + "\n" + angle + "\n1\n" + pulse + "\n1\n" + layer + "\n1\n" +
                                    water + "\n"));
        open("limits.mod", 1);
    };
    // Sounding data: a control file, or a station file, of the same base name.
    const auto controlFile = [&](Value v, const QString& t) {
        QString fields[] = {"50000", "0", "40", "50"};
        fields[v == Value::Field ? 0 : v == Value::Angle ? 1 : v == Value::PulseLength ? 2 : 3] = t;
        writeText("data.mrs", zelt_test::kTitle + "\n" + zelt_test::kControlPurpose + "\n1\nW1 " + std(fields[0]) +
                                  " " + std(fields[1]) + " " + std(fields[2]) + " 1 " + std(fields[3]) + " 0 0 0\n");
        open("data.mrs", 2);
    };
    const auto stationFile = [&](Value v, const QString& t) {
        QString point = "120  250", layer = "10  0.3";
        if (v == Value::Current) point = Sixdigits(t.toDouble() * 40) + "  250";
        if (v == Value::Amplitude) point = "120  " + t;
        if (v == Value::WaterContent) layer = "10  " + t;
        if (v == Value::WaterThickness) layer = t + "  0.3";
        writeText("site.ves", zelt_test::kTitle + "\n" + zelt_test::kNmrPurpose +
                                  "\n1\nSN001\n0 0\nWK\nLN\nOP\nIns\n1\n" + std(point) + "\n0\n1\n" + std(layer) +
                                  "\nEND OF VES FILE\n");
        open("site.ves", 2);
    };
    const auto resistivityStation = [&](Value v, const QString& t) {
        const QString layer = v == Value::Resistivity ? "100  " + t : t + "  100";
        writeText("res.ves", zelt_test::kTitle + "\n" + zelt_test::kResistivityPurpose +
                                 "\n1\nSN001\n0 0\nWK\nLN\nOP\nIns\n0\n0\n1\n" + std(layer) + "\nEND OF VES FILE\n");
        dialogs.fileAnswers = {QString::fromStdString(Path("res.ves").string())};
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([](TParameterForm& f) {
            platform::Press(f.Load);
            platform::Press(f.BitBtn1);
        });
        window->ChangeRES->trigger();
    };
    // The dialogs: OK, and Cancel when the dialog stays open or a box took its
    // default back.
    const auto newModel = [&](Value v, const QString& t) {
        platform::ModalDriver driver;
        driver.ThenAs<TNewForm>([&](TNewForm& f) {
            if (v == Value::Field) platform::Fill(f.MAG, t);
            if (v == Value::Angle) platform::Fill(f.DEC, t);
            if (v == Value::LoopRadius) platform::Fill(f.LOOPR, t);
            if (v == Value::Resistivity) f.RH->SetCell(1, 1, t);
            if (v == Value::Thickness) f.RH->SetCell(2, 1, t);
            if (v == Value::WaterContent) f.WH->SetCell(1, 1, t);
            if (v == Value::WaterThickness) f.WH->SetCell(2, 1, t);
            if (v == Value::WaterTop) f.WH->SetCell(3, 1, t);
            platform::Press(f.Button1);
            if (f.ModalResult() != platform::mrOk) platform::Press(f.Button2);
        });
        window->ToolButton3->defaultAction()->trigger();
    };
    const auto configuration = [&](Value v, const QString& t) {
        platform::ModalDriver driver;
        driver.ThenAs<TConfigForm>([&](TConfigForm& f) {
            QLineEdit* box = v == Value::LoopRadius ? f.EditD
                             : v == Value::Field    ? f.EditM
                             : v == Value::Angle    ? f.EditA
                                                    : f.EditTau;
            platform::Fill(box, t);
            platform::Press(f.BitBtn1);
        });
        window->ChangeConfig->trigger();
    };
    const auto pulses = [&](Value, const QString& t) {
        platform::ModalDriver driver;
        driver.ThenAs<TPulseSetForm>([&](TPulseSetForm& f) {
            f.IMode->SetItemIndex(0);
            platform::Fill(f.MinI, t);
            platform::Press(f.MinI->text() == t ? f.Button1 : f.Button2);
        });
        window->ResetPulseParameter1->trigger();
    };
    const auto layerTable = [&](Value v, const QString& t) {
        const bool resistivity = v == Value::Resistivity || v == Value::Thickness;
        const int column = v == Value::Resistivity || v == Value::WaterContent ? 1
                           : v == Value::Thickness || v == Value::WaterTop     ? 2
                                                                               : 3;
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([&](TParameterForm& f) {
            f.StringGrid1->SetCell(column, 1, t);
            platform::Press(f.BitBtn1);
        });
        (resistivity ? window->ChangeRES : window->ChageWater)->trigger();
    };

    struct Entry {
        const char* name;
        std::set<Value> values;
        std::function<void(Value, const QString&)> apply;
        std::function<QString(Value, double)> message;  // what a refusal of a value shows
    };
    // Station files hold single precision: their reader refuses what it cannot
    // hold as a format error, the rest of what is refused as a bad sounding.
    const auto inStation = [](double v, const QString& refusal) {
        return std::fabs(v) > 3.4028235e38 ? QString("数据格式错误.") : refusal;
    };
    using V = Value;
    const std::set<Value> layerValues = {V::Resistivity, V::Thickness, V::WaterContent, V::WaterTop, V::WaterThickness};
    const Entry entries[] = {
        {"model file",
         {V::LoopRadius, V::Field, V::Angle, V::PulseLength, V::Current, V::Resistivity, V::Thickness, V::WaterContent,
          V::WaterTop, V::WaterThickness},
         modelFile,
         [&](Value v, double) { return "Can not read model data from \"" + modelPath + "\"!\n" + SetupText(v); }},
        {"control file",
         {V::LoopRadius, V::Field, V::Angle, V::PulseLength},
         controlFile,
         [&](Value, double) { return openFailed; }},
        {"station file",
         {V::Current, V::Amplitude, V::WaterContent, V::WaterThickness},
         stationFile,
         [&](Value v, double x) { return inStation(v == V::Current ? 40 * x : x, openFailed); }},
        {"resistivity station",
         {V::Resistivity, V::Thickness},
         resistivityStation,
         [&](Value v, double x) { return inStation(x, SetupText(v)); }},
        {"new model",
         {V::LoopRadius, V::Field, V::Angle, V::Resistivity, V::Thickness, V::WaterContent, V::WaterTop,
          V::WaterThickness},
         newModel,
         [](Value v, double) {
             static const std::map<Value, QString> messages = {
                 {V::Field, "磁场值错误."},
                 {V::Angle, "磁倾角错误."},
                 {V::LoopRadius, "线圈大小错误."},
                 {V::Resistivity, "第 -1- 行电阻率错误"},
                 {V::Thickness, "第 -1- 行电阻率模型厚度错误"},
                 {V::WaterThickness, "第 -1- 行含水层模型厚度错误"},
                 {V::WaterContent, "第 -1- 行含水量错误"},
                 {V::WaterTop, "第 -1- 行含水层埋深错误"},
             };
             return messages.at(v);
         }},
        {"configuration",
         {V::LoopRadius, V::Field, V::Angle, V::PulseLength},
         configuration,
         [](Value v, double) {
             return v == V::PulseLength
                        ? platform::ToQString(zelt::LimitText("The current duration", zelt::kPulseLengthLimit))
                        : SetupText(v);
         }},
        {"pulse settings", {V::Current}, pulses, [](Value, double) { return QString("Invalid current Value!"); }},
        {"layer table", layerValues, layerTable, [](Value v, double) { return SetupText(v); }},
    };

    for (const Entry& entry : entries) {
        for (const Case& c : kCases) {
            if (!entry.values.count(c.value)) continue;
            SCOPED_TRACE(std::string(entry.name) + ": " + c.text);
            window->Setup = zelt::SoundingSetup();
            const zelt::SoundingSetup before = window->Setup;
            dialogs.records.clear();
            entry.apply(c.value, c.text);
            const double typed = QString(c.text).toDouble();
            if (c.taken) {
                EXPECT_TRUE(dialogs.Shown().isEmpty()) << std(dialogs.Shown().join(" | "));
                EXPECT_NEAR(Of(c.value).held(window->Setup), typed, 1e-6 * std::fabs(typed));
                EXPECT_TRUE(zelt::SetupLimitError(window->Setup).empty());
            } else {
                EXPECT_EQ(dialogs.Shown(), QStringList{entry.message(c.value, typed)});
                EXPECT_TRUE(SameSetup(window->Setup, before));
            }
        }
    }
}

// ---- Set-ups at the limits --------------------------------------------------------

// Set-ups the program takes, each with one quantity at its limit (or, for the
// loop and the resistivity, far below any the forward model computes).
struct LimitSetup {
    const char* what;
    void (*set)(zelt::SoundingSetup&);
};
const LimitSetup kSetupsAtTheLimits[] = {
    {"loop radius 3.4e38 m", [](zelt::SoundingSetup& s) { s.LoopRadius = 3.4e38; }},
    {"loop radius 1e-300 m", [](zelt::SoundingSetup& s) { s.LoopRadius = 1e-300; }},
    {"field 4.57e15 nT", [](zelt::SoundingSetup& s) { s.B0 = 4.57e6; }},
    {"field -4.57e15 nT", [](zelt::SoundingSetup& s) { s.B0 = -4.57e6; }},
    {"angle 5.72e307 degrees", [](zelt::SoundingSetup& s) { s.Inclination = zelt::FromDegrees(5.72e307); }},
    {"moments 3.4e38 A·ms",
     [](zelt::SoundingSetup& s) {
         for (int i = 0; i < s.PulseCount; ++i) s.Current[i] = 8.5e36;
     }},
    {"first current 1e80 A, of 3e-45 s",
     [](zelt::SoundingSetup& s) {
         s.Current[0] = 1e80;
         s.PulseLength[0] = 3e-45;
     }},
    {"resistivity 3.4e38 ohm·m", [](zelt::SoundingSetup& s) { s.Model.rho[0] = 3.4e38; }},
    {"resistivity 1e-300 ohm·m", [](zelt::SoundingSetup& s) { s.Model.rho[0] = 1e-300; }},
    {"thickness 3.4e38 m",
     [](zelt::SoundingSetup& s) {
         s.Model.nRes = 2;
         s.Model.h[0] = 3.4e38;
         s.Model.rho[1] = 10;
         s.Model.h[1] = 1;
     }},
};

// ---- The loop-field dialog -------------------------------------------------------

// A loop field of a known, finite form, so that what the dialog takes does
// not hang on the field routines: Hr = r + i·z, Hz = z − i·r, the half-space
// field f + i·r, the centre field f − i·f.
struct PlainField : LoopFieldSource {
    std::complex<double> CalcHr(double, double r, double z, bool&) override { return {r, z}; }
    std::complex<double> CalcHz(double, double r, double z, bool&) override { return {z, -r}; }
    std::complex<double> CalcHzHalfSpace(double f, double r, double, bool&) override { return {f, r}; }
    std::complex<double> CalcHzCentreHalfSpace(double f) override { return {f, -f}; }
};

class LoopFieldDialogTest : public MainWindowTest {
protected:
    void TearDown() override {
        SetLoopFieldFactory(nullptr);
        MainWindowTest::TearDown();
    }
    // Opens the dialog from the main window and runs `script` in it.
    void InDialog(const std::function<void(TCalculateHrHzForm&)>& script) {
        platform::ModalDriver driver;
        driver.ThenAs<TCalculateHrHzForm>(script);
        window->CheckHzandHr1->trigger();
        ASSERT_TRUE(driver.AllRun());
        ASSERT_EQ(driver.mismatched, 0);
    }
    // Saves the table under `name`; whether a file was written.
    bool Save(TCalculateHrHzForm& f, const std::string& name) {
        std::filesystem::remove(Path(name));
        dialogs.fileAnswers = {QString::fromStdString(Path(name).string())};
        platform::Press(f.BitBtn2);
        return Exists(name);
    }
    static bool Finite(const std::vector<double>& values) {
        for (double v : values)
            if (!std::isfinite(v)) return false;
        return values.size() == 100;
    }
};

// R and Z, the start of the line, take a length up to the program's limit,
// judged as the files write it; beyond it they are refused with their message,
// a text that is no number with the conversion error (a long text quoted
// short). A refused start computes and saves nothing; the table keeps what it
// showed.
TEST_F(LoopFieldDialogTest, LineStartTakesLengthsUpToTheLimitAndRefusesTheRest) {
    SetLoopFieldFactory([](double, const zelt::KorBase&, double) { return std::make_unique<PlainField>(); });
    const auto notANumber = [](const QString& quoted) {
        return "'" + quoted + "' is not a valid floating point value.";
    };
    struct Case {
        QString text;
        QString refusal;  // "" when taken; %1 the box's name
        Kind kind;
    };
    const Case cases[] = {
        {"3.4e38", "", Kind::Message},
        {"-3.4e38", "", Kind::Message},
        {"0", "", Kind::Message},
        {"3.40001e38", "%1 must not exceed 3.4E38 m in magnitude.", Kind::Message},
        {"-3.40001e38", "%1 must not exceed 3.4E38 m in magnitude.", Kind::Message},
        {"1e300", "%1 must not exceed 3.4E38 m in magnitude.", Kind::Message},
        {"nan", notANumber("nan"), Kind::Exception},
        {"inf", notANumber("inf"), Kind::Exception},
        {"abc", notANumber("abc"), Kind::Exception},
        {"", notANumber(""), Kind::Exception},
        {QString(10000, '1'), notANumber(QString(40, '1') + "..."), Kind::Exception},
    };
    for (const char* box : {"R", "Z"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(box) + ": " + c.text.left(20).toStdString());
            dialogs.records.clear();
            InDialog([&](TCalculateHrHzForm& f) {
                platform::Fill(QString(box) == "R" ? f.EditR : f.EditZ, c.text);
                const std::vector<double> shown = f.PointPosition;
                platform::Press(f.BitBtn1);
                const bool saved = Save(f, "table.txt");
                if (c.refusal.isEmpty()) {
                    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join("|").toStdString();
                    // Along R the line starts at R; Hr = r + i·z carries Z.
                    EXPECT_EQ(QString(box) == "R" ? f.PointPosition[0] : f.ImValue[0], c.text.toDouble());
                    EXPECT_TRUE(Finite(f.ReValue) && Finite(f.ImValue) && Finite(f.PointPosition));
                    EXPECT_TRUE(saved);
                    EXPECT_TRUE(zelt_test::HoldsNumbersOnly(dir_));
                    return;
                }
                // Refused twice: by the calculation and by the saving.
                const QString refusal = c.refusal.contains("%1") ? c.refusal.arg(box) : c.refusal;
                EXPECT_EQ(dialogs.Texts(c.kind), QStringList({refusal, refusal}));
                EXPECT_EQ(dialogs.Shown().size(), 2);
                EXPECT_EQ(f.PointPosition, shown);
                EXPECT_FALSE(saved);
            });
        }
    }
}

// The dialog on set-ups at the limits of the set-up (and a loop far smaller
// than any the forward model takes), computed by the engine's field: every
// button either fills the table with numbers or says where the field is not a
// number or did not converge and leaves the table; the saved table holds
// numbers only.
TEST_F(LoopFieldDialogTest, SetupsAtTheLimitsShowAndSaveNumbersOnly) {
    for (const LimitSetup& c : kSetupsAtTheLimits) {
        SCOPED_TRACE(c.what);
        window->Setup = zelt::SoundingSetup();
        c.set(window->Setup);
        ASSERT_TRUE(zelt::SetupLimitError(window->Setup).empty()) << zelt::SetupLimitError(window->Setup).Bytes();
        InDialog([&](TCalculateHrHzForm& f) {
            std::vector<std::function<void()>> presses;
            for (int direction : {0, 1}) {
                for (int type : {0, 1}) {
                    presses.push_back([&f, direction, type] {
                        f.Direction->SetItemIndex(direction);
                        f.Type->SetItemIndex(type);
                        platform::Press(f.BitBtn1);
                    });
                }
            }
            presses.push_back([&f] { platform::Press(f.BitBtn3); });
            presses.push_back([&f] { platform::Press(f.BitBtn4); });
            for (const auto& press : presses) {
                dialogs.records.clear();
                const std::vector<double> re = f.ReValue, im = f.ImValue;
                press();
                const QStringList shown = dialogs.Shown();
                if (shown.isEmpty()) {
                    EXPECT_TRUE(Finite(f.ReValue) && Finite(f.ImValue) && Finite(f.PointPosition));
                } else {
                    ASSERT_EQ(shown.size(), 1);
                    EXPECT_TRUE(shown[0].startsWith("The field is not a finite number at ") ||
                                shown[0].startsWith("The field could not be computed to its accuracy at "))
                        << shown[0].toStdString();
                    EXPECT_EQ(f.ReValue, re);
                    EXPECT_EQ(f.ImValue, im);
                }
            }
            EXPECT_TRUE(Save(f, "table.txt"));
            EXPECT_TRUE(zelt_test::HoldsNumbersOnly(dir_));
        });
    }
}

// ---- The accuracy check ----------------------------------------------------------

// The check on set-ups at the limits of the set-up: it either writes its
// files and draws its test model, all numbers, or says why not and changes
// nothing; no file it leaves holds a value that is not a number.
TEST_F(MainWindowTest, AccuracyCheckOfSetupsAtTheLimitsWritesNumbersOnly) {
    for (const LimitSetup& c : kSetupsAtTheLimits) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
        window->Setup = zelt::SoundingSetup();
        c.set(window->Setup);
        ASSERT_TRUE(zelt::SetupLimitError(window->Setup).empty());
        const zelt::SoundingSetup before = window->Setup;
        dialogs.records.clear();
        dialogs.inputAnswers = {QString("10")};
        window->CheckAitkenAccuracy1->trigger();
        EXPECT_TRUE(zelt_test::HoldsNumbersOnly(dir_));
        const QStringList shown = dialogs.Shown();
        if (shown.isEmpty()) {
            for (const char* file : {"KernelA.txt", "Interp_K.txt", "integ_K.txt"}) EXPECT_TRUE(Exists(file)) << file;
            for (const QPointF& p : window->Series1->points()) EXPECT_TRUE(std::isfinite(p.y()));
        } else {
            EXPECT_EQ(shown.size(), 1);
            EXPECT_TRUE(SameSetup(window->Setup, before));
        }
    }
}

}  // namespace
