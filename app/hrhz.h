#pragma once
// The loop-field check dialog: Hr or Hz of the loop at 100 points along a line
// in the earth, two half-space tests of the field routines, and the table saved
// as text.
#include "engine/KorBase.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/Form.h"
#include "platform/qt/StringGrid.h"

#include <QAction>

#include <complex>
#include <functional>
#include <memory>
#include <vector>

class LoopFieldSource;

class TCalculateHrHzForm : public platform::TForm {
    Q_OBJECT
public:
    // loopRadius in m, loopCurrent in A, frequency in Hz; model is copied.
    TCalculateHrHzForm(QWidget* owner, double loopRadius, zelt::KorBase model, double loopCurrent, double frequency);

    QLabel* Label1;
    QLabel* Label2;
    QGroupBox* GroupBox1;
    QLabel* LSize;
    QLabel* LCurrent;
    platform::TRadioGroup* Direction;  // 0 along R, 1 along Z
    platform::TRadioGroup* Type;       // 0 Hr, 1 Hz
    QLineEdit* EditR;                  // r0, m
    QLineEdit* EditZ;                  // z0, m
    platform::TStringGrid* Grid;
    platform::TButton* BitBtn1;
    platform::TButton* BitBtn3;
    platform::TButton* BitBtn4;
    platform::TButton* BitBtn2;
    platform::TButton* Exit;
    platform::TSaveDialog SaveDialog1;
    QAction* Caculatehrhz;
    QAction* ShowModel;
    QAction* Save;

    double LoopRadius;
    double LoopCurrent;
    double Frequency;
    zelt::KorBase Model;
    int PointCount = 0;
    std::vector<double> PointPosition;
    std::vector<double> ReValue;
    std::vector<double> ImValue;

    void FormCreate();
    void DirectionClick();
    void TypeClick();
    void CaculatehrhzExecute();
    void ShowResults();
    void ShowModelExecute();
    void BitBtn3Click();
    void SaveExecute();
    void FormClose();

private:
    void WriteHeader();
    // The loop for one button press; nullptr (after a message) when the model
    // cannot be computed.
    std::unique_ptr<LoopFieldSource> MakeLoop() const;
    bool HasArrays() const;
    // Fills the arrays: point i at position(i) with the value
    // field(position, converged). A value that is not finite, or whose
    // integral did not converge, is named (where(position) says where) and
    // leaves the arrays as they were.
    void FillPoints(const std::function<double(int)>& position,
                    const std::function<std::complex<double>(double, bool&)>& field,
                    const std::function<QString(double)>& where);
    // The start of the line from EditR and EditZ: a box that holds no number
    // raises the conversion error; one beyond the limit of a length is refused
    // with its message (false).
    bool ReadLineStart(double& r0, double& z0) const;
};
