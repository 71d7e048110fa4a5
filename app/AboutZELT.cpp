/*
 * Builds the about box as a tab control of four pages. NewPage makes each page: a bold heading
 * over one label per text line. The labels are named "Label" plus a running number counted from a
 * base given per page (10, 20, 30, 40). The Author page also gets a link label that opens the
 * project address through Label3Click. After creation, the Model page's eight lines are moved into
 * two columns, found again by those label names.
 */
#include "app/AboutZELT.h"

#include "platform/qt/Dialogs.h"

const char* const ProjectAddress = "https://zelt.example.org/";

TAboutZELT* AboutZELT = nullptr;

namespace {

// A tab with a heading and lines below it, one label each.
QWidget* NewPage(QTabWidget* pages, const char* name, const QString& title, const char* headingName,
                 const QString& heading, const QStringList& lines, int firstLabel) {
    // The page is made without a parent; addTab reparents it into the tab widget, which then owns
    // and deletes it.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    pages->addTab(page, title);
    QLabel* head = platform::NewLabel(page, headingName, heading, {16, 12, 440, 22});
    platform::SetFontStyle(head, 14, true);
    for (int i = 0; i < lines.size(); ++i) {
        // A line's name is its base plus its index: base 30 and index 2 give "Label32". The Model
        // page looks its lines up by exactly these names, so changing a base or this naming breaks
        // that lookup.
        const QByteArray labelName = "Label" + QByteArray::number(firstLabel + i);
        // Line i sits 22 pixels below the one before, from 44 down: the fourth line (i = 3) is at
        // 44 + 66 = 110.
        platform::NewLabel(page, labelName.constData(), lines[i], {24, 44 + i * 22, 430, 20});
    }
    return page;
}

}  // namespace

TAboutZELT::TAboutZELT(QWidget* owner) : TForm(owner) {
    setObjectName("AboutZELT");
    setWindowTitle("About ZELT");
    SetBorderStyle(platform::BorderStyle::Dialog, true);
    SetPosition(platform::FormPosition::ScreenCenter);
    SetClientSize(486, 272);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(4, 4, 478, 264);

    TabSheet1 = NewPage(PageControl1, "TabSheet1", "Application", "Label1", "Surface NMR modeling and inversion",
                        {"This program serves the forward modelling of surface NMR responses",
                         "and the testing of their inversion, for models with different",
                         "water distributions in a layered conductive earth.",
                         "The inversion can be run for free space and for a conductive earth."},
                        10);
    // Re-styles the Application heading in red. The heading is the only child named "Label1" on
    // that page.
    platform::SetFontStyle(TabSheet1->findChild<QLabel*>("Label1"), 14, true, Qt::red);

    TabSheet2 = NewPage(PageControl1, "TabSheet2", "Author", "Label2", "The zelt developers",
                        {"Date: 2024", "E-mail: zelt@example.org", "E-mail: zelt-support@example.org",
                         "Surface NMR working group", "The zelt project"},
                        20);
    // The link takes the row after the five Author lines (rows 0 to 4), so it sits at 44 + 5 * 22
    // = 154.
    Label3 = new platform::TLinkLabel(QString::fromLatin1(ProjectAddress), TabSheet2);
    Label3->setObjectName("Label3");
    Label3->setGeometry(24, 44 + 5 * 22, 300, 20);
    // The label is a child of the form's page, so the captured form pointer lives at least as long
    // as the click handler.
    Label3->OnClick = [this] { Label3Click(); };

    TabSheet3 =
        NewPage(PageControl1, "TabSheet3", "Model", "Label4", "Model description:",
                {"Loop radius: m", "Field of the earth: T", "Field angle: degree", "Current: A", "Pulse length: s",
                 QStringLiteral("Resistivity: ohm·m"), "Water content: %", "Thickness and depth: m"},
                30);
    // Eight lines: two columns of four.
    for (int i = 0; i < 4; ++i) TabSheet3->findChild<QLabel*>("Label" + QString::number(30 + i))->resize(210, 20);
    // The last four lines move to a second column at x = 240, counting rows from the top again: i
    // = 5 lands at 44 + 22 = 66.
    for (int i = 4; i < 8; ++i) {
        auto* line = TabSheet3->findChild<QLabel*>("Label" + QString::number(30 + i));
        line->setGeometry(240, 44 + (i - 4) * 22, 220, 20);
    }

    TabSheet4 = NewPage(PageControl1, "TabSheet4", "Usage", "Label5", "How To...",
                        {"1. Open a model file (for example Sample.mod).", "2. Click the calculate button.",
                         "3. Read the amplitude and the phase in the main window.", "4. Print or copy the graphs.",
                         "5. Change the resistivity and water models and calculate again."},
                        40);
    Created();
}

// The same address text is both the link's caption and the address opened, so the two cannot
// differ.
void TAboutZELT::Label3Click() { platform::OpenAddress(QUrl(QString::fromLatin1(ProjectAddress))); }
