// The program's entry: the application, its title, the main window (with the
// default sounding) and the about box, then the message loop until the main
// window closes. An exception escaping any of it is shown in the exception box.
#include "app/AboutZELT.h"
#include "app/ForeWard.h"
#include "app/StartUp.h"
#include "platform/qt/Form.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::Guard([] {
        NameApplication();
        TMainForm mainForm;
        MainForm = &mainForm;
        // Made at start-up and kept, never shown: the about button shows a new one.
        auto about = std::make_unique<TAboutZELT>(nullptr);
        AboutZELT = about.get();
        mainForm.show();
        QApplication::exec();
        AboutZELT = nullptr;
    });
    AboutZELT = nullptr;
    MainForm = nullptr;
    return 0;
}
