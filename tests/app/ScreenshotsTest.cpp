// Every dialog rendered offscreen: its controls lie inside the window and their
// texts fit them at the font in use. With ZELT_SHOTS_DIR set, the renderings
// are saved there as PNG files for a look by eye.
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
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

// One entry per rendering: the PNG base name and a factory returning a new form that the test loop
// then owns.
struct Shot {
    const char* file;
    std::function<platform::TForm*()> make;
};

// Controls that show a text and cut it off when it does not fit.
void CheckTextsFit(QWidget* form) {
    // Only controls visible on the form are measured.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form)) continue;
        const QString name = w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            // A label must be as wide as its size hint and as tall as one line of its font, each
            // with one pixel of slack.
            EXPECT_LE(label->sizeHint().width(), label->width() + 1)
                << name.toStdString() << ": " << label->text().toStdString();
            EXPECT_LE(label->fontMetrics().height(), label->height() + 1) << name.toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            // The caption, its glyph and a little margin on either side.
            QString caption = button->text();
            caption.remove(QLatin1Char('&'));
            // The & that marks a mnemonic is not drawn, so it is removed before measuring. An icon
            // adds its width and 4 pixels, and radio and check boxes add 20: a 60-pixel caption on
            // a check box with no icon needs 88 pixels.
            int needed = button->fontMetrics().horizontalAdvance(caption) + 8;
            if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
            if (qobject_cast<QPushButton*>(button) == nullptr) needed += 20;  // radio and check marks
            EXPECT_LE(needed, button->width()) << name.toStdString() << ": " << caption.toStdString();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Six pixels of the box's width are left for its frame and margins.
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - 6) << name.toStdString();
        }
    }
}

// Every named control lies inside its parent.
void CheckInside(QWidget* form) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Unnamed widgets and Qt's own qt_ helpers are skipped; each remaining visible widget's
        // geometry, in its parent's coordinates, must fall within the parent's rectangle.
        if (name.isEmpty() || name.startsWith("qt_") || !w->isVisibleTo(form)) continue;
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name.toStdString();
    }
}

// Every grid's columns lie beside its vertical scroll bar: nothing to scroll
// sideways.
void CheckGridsFit(QWidget* form) {
    for (auto* grid : form->findChildren<platform::TStringGrid*>()) {
        if (!grid->isVisibleTo(form)) continue;
        // A maximum of zero means the horizontal scroll bar has nothing to scroll.
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << grid->objectName().toStdString();
    }
}

TEST(ScreenshotsTest, EveryDialogFitsItsTexts) {
    // Some factories first put the form in a state worth seeing: more layers on the new-model
    // form, filled grids, each About tab, a progress text, and computed results.
    const Shot shots[] = {
        {"newmodel", [] { return new TNewForm(nullptr); }},
        {"newmodel-many-layers",
         [] {
             auto* f = new TNewForm(nullptr);
             // Fourteen ClickUp calls each on RN and WN.
             for (int i = 1; i < 15; ++i) {
                 f->RN->ClickUp();
                 f->WN->ClickUp();
             }
             return f;
         }},
        {"Parameter",
         [] {
             auto* f = new TParameterForm(nullptr);
             f->Load->show();
             f->ResOrWater->setText("ResisLayerNumber:");
             f->Edit1->setText("3");
             f->StringGrid1->SetRowCount(4);
             f->StringGrid1->SetRowTexts(0, {"", "Res", "Thick"});
             f->StringGrid1->SetRowTexts(1, {"1", "100", "10"});
             f->StringGrid1->SetRowTexts(2, {"2", "20", "5"});
             // The third row holds the widest value, so the column width check in CheckGridsFit is
             // tested against it.
             f->StringGrid1->SetRowTexts(3, {"3", "100000", "100"});
             return f;
         }},
        {"ZSection",
         [] {
             auto* f = new TSetZForm(nullptr);
             f->SG->SetRowCount(31);
             f->SG->SetRowTexts(0, {"#", "delZ"});
             // Thirty rows are more than the grid's height holds, so the vertical scroll bar
             // appears and the columns must still fit beside it.
             for (int i = 1; i <= 30; ++i) f->SG->SetRowTexts(i, {QString::number(i), QString::number(i * 0.5)});
             return f;
         }},
        {"config", [] { return new TConfigForm(nullptr); }},
        {"inputrange", [] { return new TOKBottomDlg(nullptr); }},
        {"InvP", [] { return new TInverseParam(nullptr); }},
        {"SetPulse", [] { return new TPulseSetForm(nullptr); }},
        {"OccamModel", [] { return new TOccamModelForm(nullptr); }},
        {"AboutZELT-Application", [] { return new TAboutZELT(nullptr); }},
        {"AboutZELT-Author",
         [] {
             auto* f = new TAboutZELT(nullptr);
             f->PageControl1->setCurrentIndex(1);
             return f;
         }},
        {"AboutZELT-Model",
         [] {
             auto* f = new TAboutZELT(nullptr);
             f->PageControl1->setCurrentIndex(2);
             return f;
         }},
        {"AboutZELT-Usage",
         [] {
             auto* f = new TAboutZELT(nullptr);
             f->PageControl1->setCurrentIndex(3);
             return f;
         }},
        {"InProce",
         [] {
             auto* f = new TInCal(nullptr);
             f->Label1->setText("In inversing Surface NMR response.");
             f->Label3->setText(TInCal::ElapsedText(12345));
             return f;
         }},
        {"hrhz",
         [] {
             zelt::KorBase model;
             auto* f = new TCalculateHrHzForm(nullptr, 50, model, 3, 2128.9);
             f->Type->SetItemIndex(1);
             f->ShowResults();
             return f;
         }},
    };
    // With the variable unset or empty, the checks still run but no file is saved.
    const QString folder = qEnvironmentVariable("ZELT_SHOTS_DIR");
    if (!folder.isEmpty()) QDir().mkpath(folder);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        std::unique_ptr<platform::TForm> form(shot.make());
        form->Show();
        // Processing the pending events after Show lets the layout settle, so the checks measure
        // final geometries.
        QApplication::processEvents();
        CheckInside(form.get());
        CheckTextsFit(form.get());
        CheckGridsFit(form.get());
        // grab renders the offscreen window at its own size, which is checked before saving.
        const QImage image = form->grab().toImage();
        EXPECT_EQ(image.size(), form->size());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(folder + "/" + shot.file + ".png"));
        }
        // Closed here; the unique_ptr deletes the form at the end of the iteration.
        form->close();
    }
}

}  // namespace
