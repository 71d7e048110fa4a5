// Every way into the sounding set-up keeps to one rule: a value that a file of
// the program could not give back, or that would overflow a single-precision
// step of the engine, is refused with the entry's own message and the set-up
// stays; a value up to the limit is taken as it is.
#include "MainWindowFixture.h"
#include "app/Parameter.h"
#include "app/SetPulse.h"
#include "app/config.h"
#include "app/newmodel.h"
#include "shell/FileFixtures.h"
#include "shell/SetupCompare.h"
#include "shell/SoundingLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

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

}  // namespace
