#pragma once
// The one QApplication of a Qt test program, made before the first test and on
// the offscreen platform unless another is set, so no test needs a display.
// A test program registers it once:
//   static auto* const kQt = ::testing::AddGlobalTestEnvironment(new zelt_test::QtApplicationEnvironment);
#include "platform/qt/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <memory>

namespace zelt_test {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // The title of the program's messages; no display name, which Qt would
        // add to every window title.
        platform::SetApplicationTitle(QStringLiteral("Surface NMR System"));
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[6] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

}  // namespace zelt_test
