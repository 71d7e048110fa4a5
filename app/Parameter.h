#pragma once
// The layer-table dialog: the resistivity layers or the water layers of the
// current model in one grid; for resistivity layers it can load the layers of a
// resistivity station file.
#include "platform/qt/Controls.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/Form.h"
#include "platform/qt/StringGrid.h"
#include "shell/SoundingLimits.h"

class TParameterForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TParameterForm(QWidget* owner);

    QLabel* Caption;
    QLabel* ResOrWater;
    QLineEdit* Edit1;
    platform::TStringGrid* StringGrid1;
    platform::TButton* BitBtn1;
    platform::TButton* BitBtn2;
    platform::TButton* Load;
    platform::TOpenDialog OpenDialog1;

    // The layer count that the grid's rows were last made to fit.
    int LayerCount = 0;

    // The largest layer count the table takes (the resistivity limit unless
    // the caller edits water layers).
    void SetLayerLimit(int limit) { layerLimit_ = limit; }
    int LayerLimit() const { return layerLimit_; }

    void FormShow();
    void Edit1Change();
    void LoadClick();

    // Refuses a count outside 1 .. LayerLimit with a message; true when it fits.
    bool CountFits(int count);

private:
    void Renumber();

    int layerLimit_ = MaxResistivityLayers;
};
