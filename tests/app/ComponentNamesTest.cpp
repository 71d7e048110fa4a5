// The designed component names are the Qt object names of the controls, so a
// test or a style sheet can find each control by the name the design gives it.
#include "app/AboutZELT.h"
#include "app/InProce.h"
#include "app/InvP.h"
#include "app/OccamModel.h"
#include "app/Parameter.h"
#include "app/SetPulse.h"
#include "app/ZSection.h"
#include "app/config.h"
#include "app/hrhz.h"
#include "app/inputrange.h"
#include "app/newmodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds each form with no parent and checks that it has a child object for every listed name.
// findChild searches recursively by default, so a control nested inside a panel or page still
// counts.
TEST(ComponentNamesTest, EveryDesignedComponentCarriesItsName) {
    struct Case {
        // A factory instead of a built form, so each form exists only during its own iteration.
        // The loop-field form takes extra constructor arguments.
        std::function<platform::TForm*()> make;
        // The same name may appear in several cases, since each name is looked up only within its
        // own form.
        QStringList names;
    };
    const Case cases[] = {
        {[] { return new TNewForm(nullptr); },
         {"StaticText1", "Edit1", "RN", "RH", "StaticText2", "Edit2", "WN", "WH", "StaticText3", "MAG", "DEC", "LOOPR",
          "Button1", "Button2"}},
        {[] { return new TParameterForm(nullptr); },
         {"Caption", "ResOrWater", "Edit1", "StringGrid1", "BitBtn1", "BitBtn2", "Load"}},
        {[] { return new TSetZForm(nullptr); }, {"SG", "BitBtn1", "BitBtn2"}},
        {[] { return new TConfigForm(nullptr); }, {"EditD", "EditM", "EditA", "EditTau", "BitBtn1", "BitBtn2"}},
        {[] { return new TOKBottomDlg(nullptr); }, {"uEdit", "dEdit"}},
        {[] { return new TInverseParam(nullptr); },
         {"INVMethod", "Gama", "GAMAST", "AddNoise", "SNR", "StaticText1", "BitBtn1", "BitBtn2"}},
        {[] { return new TPulseSetForm(nullptr); }, {"iQ", "IQUD", "IMode", "MinI", "MaxI", "Button1", "Button2"}},
        {[] { return new TOccamModelForm(nullptr); }, {"Mode"}},
        {[] { return new TAboutZELT(nullptr); }, {"PageControl1", "Label3"}},
        {[] { return new TInCal(nullptr); }, {"Label1", "Label2", "Timer1", "Label3"}},
        {[] { return new TCalculateHrHzForm(nullptr, 50, zelt::KorBase(), 1, 2000); },
         {"LSize", "LCurrent", "Direction", "Type", "EditR", "EditZ", "Grid", "BitBtn1", "BitBtn3", "BitBtn4",
          "BitBtn2", "Exit", "Caculatehrhz", "ShowModel", "Save"}},
    };
    for (const Case& c : cases) {
        // The form has no parent, so the unique_ptr deletes it at the end of each iteration, even
        // when an expectation fails.
        std::unique_ptr<platform::TForm> form(c.make());
        for (const QString& name : c.names) {
            // On failure, the message names both the form, by its object name, and the missing
            // control.
            EXPECT_NE(form->findChild<QObject*>(name), nullptr)
                << form->objectName().toStdString() << "." << name.toStdString();
        }
    }
}

}  // namespace
