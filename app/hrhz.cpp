/*
 * Computes a loop source's field over a copied earth model and shows it in a 3-column table.
 * FormCreate sizes three parallel arrays (position, real part, imaginary part) to 100 points and
 * the grid to one header row plus those points. Each of the three compute commands gets a loop
 * from MakeLoop, computes every value it needs, and writes the arrays only when all values are
 * finite and converged; ShowResults then copies the arrays into the grid. Save writes the arrays,
 * the loop parameters and the typed line start as a text table. FormClose empties the arrays while
 * PointCount stays 100, so afterwards HasArrays is false and the commands return at once.
 */
#include "app/hrhz.h"

#include "shell/LoopField.h"
#include "shell/ResultFiles.h"
#include "shell/SoundingLimits.h"

#include <algorithm>
#include <cmath>

namespace {

// The half-space test's field: at 2110 Hz, 5 m deep.
constexpr double kHalfSpaceTestFrequency = 2110.0;
// The caption of the half-space test, its action's and its button's.
const QString kHalfSpaceTestCaption = QStringLiteral("测试函数");

// Makes an action with an object name whose trigger runs the handler wrapped by platform::Guarded;
// the parent widget owns the action.
QAction* NewAction(QWidget* parent, const char* name, const QString& caption, std::function<void()> handler) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, parent, platform::Guarded(std::move(handler)));
    return action;
}

}  // namespace

TCalculateHrHzForm::TCalculateHrHzForm(QWidget* owner, double loopRadius, zelt::KorBase model, double loopCurrent,
                                       double frequency)
    : TForm(owner), LoopRadius(loopRadius), LoopCurrent(loopCurrent), Frequency(frequency), Model(model) {
    setObjectName("CalculateHrHzForm");
    setWindowTitle("Calculate Hr or Hz");
    SetStayOnTop(true);
    SetClientSize(479, 437);

    Label1 = platform::NewLabel(this, "Label1", "Calculate  Hr or Hz component", {8, 4, 463, 22});
    Label2 =
        platform::NewLabel(this, "Label2", "for large loop source at arbitrary point in the earth", {8, 26, 463, 22});
    platform::SetFontStyle(Label1, 16, false, Qt::blue);
    platform::SetFontStyle(Label2, 16, false, Qt::blue);

    GroupBox1 = new QGroupBox("Model and Configuration", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 54, 200, 72);
    platform::NewLabel(GroupBox1, "Label3", "Loop Size:", {10, 22, 70, 18});
    LSize = platform::NewLabel(GroupBox1, "LSize", "", {84, 22, 110, 18});
    platform::NewLabel(GroupBox1, "Label4", "Current:", {10, 44, 70, 18});
    LCurrent = platform::NewLabel(GroupBox1, "LCurrent", "", {84, 44, 110, 18});

    Direction = new platform::TRadioGroup("Direction", this);
    Direction->setObjectName("Direction");
    Direction->setGeometry(216, 54, 124, 72);
    Direction->SetItems({"Along R", "Alone Z"});
    Direction->SetItemIndex(0);
    Type = new platform::TRadioGroup("Field Type", this);
    Type->setObjectName("Type");
    Type->setGeometry(348, 54, 123, 72);
    Type->SetItems({"Hr", "Hz"});
    Type->SetItemIndex(0);

    platform::NewLabel(this, "Label5", "R=", {12, 136, 22, 21});
    EditR = platform::NewEdit(this, "EditR", "0", {34, 136, 80, 21});
    platform::NewLabel(this, "Label6", "m", {118, 136, 16, 21});
    platform::NewLabel(this, "Label7", "Z=", {150, 136, 22, 21});
    EditZ = platform::NewEdit(this, "EditZ", "0.1", {172, 136, 80, 21});
    platform::NewLabel(this, "Label8", "m", {256, 136, 16, 21});

    platform::NewLabel(this, "Label9", "Field Values:", {8, 164, 120, 18});
    Grid = new platform::TStringGrid(this, 3, 20, 0, 1);
    Grid->setObjectName("Grid");
    Grid->setGeometry(8, 184, 346, 245);
    Grid->SetDefaultRowHeight(20);
    Grid->SetColWidth(0, 61);
    Grid->SetColWidth(1, 125);
    Grid->SetColWidth(2, 128);
    platform::GridOptions options;
    options.columnSizing = true;
    Grid->SetOptions(options);

    Caculatehrhz = NewAction(this, "Caculatehrhz", "Caculate", [this] { CaculatehrhzExecute(); });
    ShowModel = NewAction(this, "ShowModel", kHalfSpaceTestCaption, [this] { ShowModelExecute(); });
    Save = NewAction(this, "Save", "Save Result", [this] { SaveExecute(); });

    BitBtn1 = platform::NewButton(this, "BitBtn1", "Caculate", {364, 184, 107, 28});
    // Three buttons trigger their actions, so a button and its action run the same handler;
    // BitBtn3 has no action and calls its method directly.
    BitBtn1->OnClick = [this] { Caculatehrhz->trigger(); };
    BitBtn3 = platform::NewButton(this, "BitBtn3", "Analytical", {364, 220, 107, 28});
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    BitBtn4 = platform::NewButton(this, "BitBtn4", kHalfSpaceTestCaption, {364, 256, 107, 28});
    BitBtn4->OnClick = [this] { ShowModel->trigger(); };
    BitBtn2 = platform::NewButton(this, "BitBtn2", "Save Result", {364, 292, 107, 28});
    BitBtn2->OnClick = [this] { Save->trigger(); };
    Exit = platform::NewButton(this, "Exit", "", {364, 401, 107, 28});
    Exit->SetKind(platform::ButtonKind::Close, "&Exit");
    SaveDialog1.Filter = "text file format(*.txt)|*.txt";

    Direction->OnClick = [this] { DirectionClick(); };
    Type->OnClick = [this] { TypeClick(); };
    OnCreate = [this] { FormCreate(); };
    OnClose = [this] { FormClose(); };
    Created();
}

void TCalculateHrHzForm::FormCreate() {
    LSize->setText(platform::FloatToText(LoopRadius) + "m");
    LCurrent->setText(platform::FloatToText(LoopCurrent) + "A");
    WriteHeader();
    // PointCount is set here, not in the constructor: before FormCreate it is 0, HasArrays holds
    // with empty arrays, and every loop over points runs zero times.
    PointCount = 100;
    // Zeros until a button fills them, so a table saved first holds zeros.
    PointPosition.assign(PointCount, 0.0);
    ReValue.assign(PointCount, 0.0);
    ImValue.assign(PointCount, 0.0);
    // One header row plus one row per point: 101 rows for 100 points.
    Grid->SetRowCount(PointCount + 1);
}

// The header follows the direction only.
void TCalculateHrHzForm::WriteHeader() {
    // Row 0 is the header; data rows start at 1.
    Grid->SetRowTexts(0, {Direction->ItemIndex() == 0 ? "R(m)" : "Z(m)", "Re", "Im"});
}

void TCalculateHrHzForm::DirectionClick() { WriteHeader(); }

void TCalculateHrHzForm::TypeClick() { WriteHeader(); }

bool TCalculateHrHzForm::HasArrays() const {
    // A negative PointCount counts as 0. All three arrays must match it, so indexes 0 to
    // PointCount-1 in ShowResults and ShowModelExecute stay in range.
    const size_t n = static_cast<size_t>(std::max(PointCount, 0));
    return PointPosition.size() == n && ReValue.size() == n && ImValue.size() == n;
}

void TCalculateHrHzForm::ShowResults() {
    if (!HasArrays()) return;
    // Row i+1 shows point i; row 0 keeps the header.
    for (int i = 0; i < PointCount; ++i) {
        Grid->SetRowTexts(i + 1, {platform::FloatToText(PointPosition[i]), platform::FloatToText(ReValue[i]),
                                  platform::FloatToText(ImValue[i])});
    }
}

std::unique_ptr<LoopFieldSource> TCalculateHrHzForm::MakeLoop() const {
    std::unique_ptr<LoopFieldSource> loop = MakeLoopField(LoopRadius, Model, LoopCurrent);
    // A model whose fields cannot be computed (a resistivity of zero, a bad
    // radius) is named instead of filling the table with undefined values.
    const platform::Utf8Text error = loop->ModelError();
    // An empty error text means the loop is usable, and the caller takes ownership of it.
    if (error.empty()) return loop;
    platform::ShowMessage(platform::ToQString(error));
    return nullptr;
}

namespace {

// A field value that the table can show and the Hr/Hz table can write: both
// parts finite, and its integral converged. Otherwise the point is named in a
// message.
bool UsableField(const std::complex<double>& v, bool converged, const QString& where) {
    if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) {
        platform::ShowMessage("The field is not a finite number " + where + ": the table stays as it was.");
        return false;
    }
    // Finiteness is checked first, so a value that is both infinite and unconverged gets the
    // finite-number message.
    if (!converged) {
        platform::ShowMessage("The field could not be computed to its accuracy " + where +
                              " (its integral did not converge): the table stays as it was.");
        return false;
    }
    return true;
}

// Names a point in metres for the refusal messages.
QString AtPoint(double r, double z) {
    return "at r = " + platform::FloatToText(r) + " m, z = " + platform::FloatToText(z) + " m";
}

}  // namespace

void TCalculateHrHzForm::FillPoints(const std::function<double(int)>& position,
                                    const std::function<std::complex<double>(double, bool&)>& field,
                                    const std::function<QString(double)>& where) {
    // All points first, then the arrays: a failure leaves the table as it was.
    std::vector<double> p(PointCount), re(PointCount), im(PointCount);
    for (int i = 0; i < PointCount; ++i) {
        p[i] = position(i);
        // The flag starts true; the field routine clears it when its integral does not converge.
        bool converged = true;
        const std::complex<double> v = field(p[i], converged);
        // Returning here discards p, re and im, including points already computed, so the arrays
        // and the grid keep the previous result.
        if (!UsableField(v, converged, where(p[i]))) return;
        re[i] = v.real();
        im[i] = v.imag();
    }
    // The new vectors have PointCount elements, so HasArrays still holds after the move.
    PointPosition = std::move(p);
    ReValue = std::move(re);
    ImValue = std::move(im);
    ShowResults();
}

bool TCalculateHrHzForm::ReadLineStart(double& r0, double& z0) const {
    const double r = platform::TextToFloat(EditR->text());
    const double z = platform::TextToFloat(EditZ->text());
    // R is checked before Z, so when both are beyond the limit only R's message appears.
    for (const auto& [value, name] : {std::pair{r, "R"}, std::pair{z, "Z"}}) {
        if (zelt::Fits(value, zelt::kLinePointLimit)) continue;
        platform::ShowMessage(platform::ToQString(zelt::LimitText(name, zelt::kLinePointLimit)));
        return false;
    }
    // The outputs are written only when both values fit.
    r0 = r;
    z0 = z;
    return true;
}

void TCalculateHrHzForm::CaculatehrhzExecute() {
    if (!HasArrays()) return;
    double r0 = 0.0, z0 = 0.0;
    if (!ReadLineStart(r0, z0)) return;
    // Direction 0 varies r with z fixed at z0; Type 0 selects Hr.
    const bool alongR = Direction->ItemIndex() == 0;
    const bool radial = Type->ItemIndex() == 0;
    std::unique_ptr<LoopFieldSource> loop = MakeLoop();
    if (!loop) return;
    // 100 points 3·R/100 apart, spanning three loop radii from the start.
    FillPoints([&](int i) { return i * LoopRadius * 3.0 / PointCount + (alongR ? r0 : z0); },
               [&](double s, bool& converged) {
                   // s is the varying coordinate and the other stays at its start: with a 50 m
                   // radius, r0 = 0 and z0 = 0.1 along R, the step is 1.5 m, so point 1 is r = 1.5
                   // m and point 99 is r = 148.5 m, both at z = 0.1 m.
                   const double r = alongR ? s : r0;
                   const double z = alongR ? z0 : s;
                   // The frequency is the one given to the constructor for every point.
                   return radial ? loop->CalcHr(Frequency, r, z, converged) : loop->CalcHz(Frequency, r, z, converged);
               },
               [&](double s) { return alongR ? AtPoint(s, z0) : AtPoint(r0, s); });
}

void TCalculateHrHzForm::ShowModelExecute() {
    if (!HasArrays()) return;
    std::unique_ptr<LoopFieldSource> loop = MakeLoop();
    if (!loop) return;
    // Only rows 1 to 3 change: the three radii go in the position column, and the other 97 rows
    // keep their earlier values.
    const double radii[3] = {0.05, 2.0, 100.0};
    const double depth = 5.0;  // m
    std::complex<double> v[3];
    for (int j = 0; j < 3; ++j) {
        bool converged = true;
        v[j] = loop->CalcHzHalfSpace(kHalfSpaceTestFrequency, radii[j], depth, converged);
        // All three values are computed before any is stored, so a failure leaves the table
        // unchanged.
        if (!UsableField(v[j], converged, AtPoint(radii[j], depth) + " over the half-space")) return;
    }
    // The j < PointCount test keeps the writes inside a table of fewer than three points.
    for (int j = 0; j < 3 && j < PointCount; ++j) {
        PointPosition[j] = radii[j];
        ReValue[j] = v[j].real();
        ImValue[j] = v[j].imag();
    }
    ShowResults();
}

// Hz at the loop's centre over the half-space for 100 frequencies: the position column holds the
// frequency, so i = 99 gives 9910 Hz.
void TCalculateHrHzForm::BitBtn3Click() {
    if (!HasArrays()) return;
    std::unique_ptr<LoopFieldSource> loop = MakeLoop();
    if (!loop) return;
    // Frequencies 10, 110, ... 9910 Hz in the position column.
    FillPoints([](int i) { return i * 100 + 10.0; },
               [&](double f, bool& converged) {
                   converged = true;  // a closed form
                   return loop->CalcHzCentreHalfSpace(f);
               },
               [](double f) { return "at the loop's centre at " + platform::FloatToText(f) + " Hz"; });
}

void TCalculateHrHzForm::SaveExecute() {
    // The table's header gives the start of the line as typed: only a start
    // that a calculation takes is written.
    double r0 = 0.0, z0 = 0.0;
    if (!ReadLineStart(r0, z0)) return;
    // Cancelling the file dialog writes nothing.
    if (!SaveDialog1.Execute(this)) return;
    zelt::LoopFieldTable table;
    // The radio choices are read at save time, so the file records the current selection, not the
    // one used to compute the arrays.
    table.vertical = Type->ItemIndex() != 0;
    table.alongZ = Direction->ItemIndex() != 0;
    table.loopRadius = LoopRadius;
    table.loopCurrent = LoopCurrent;
    table.frequency = Frequency;
    // The start is saved as the typed text, not as the parsed number.
    table.r0 = platform::ToUtf8Text(EditR->text());
    table.z0 = platform::ToUtf8Text(EditZ->text());
    // Without matching arrays, the table is written with no values.
    if (HasArrays()) {
        table.position = PointPosition;
        table.re = ReValue;
        table.im = ImValue;
    }
    // The model is passed beside the table and the chosen name goes through FileSystemName first.
    zelt::SaveLoopFieldTable(platform::FileSystemName(SaveDialog1.FileName), table, Model);
}

void TCalculateHrHzForm::FormClose() {
    // Clears the vectors and asks for their memory back; PointCount is left at 100, so HasArrays
    // is false from here on.
    PointPosition.clear();
    ReValue.clear();
    ImValue.clear();
    PointPosition.shrink_to_fit();
    ReValue.shrink_to_fit();
    ImValue.shrink_to_fit();
}
