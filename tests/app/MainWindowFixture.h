#pragma once
// The main window shown offscreen in a temporary working directory, with the
// dialogs answered by a recorder and the modal forms by a driver.
#include "app/ForeWard.h"
#include "platform/qt/TestDriver.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QXYSeries>

#include <functional>
#include <memory>
#include <vector>

namespace zelt_test {

class MainWindowTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        window = std::make_unique<TMainForm>();
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        TempDirTest::TearDown();
    }

    // The x or y values of a series' points, in the series' order.
    static std::vector<double> Xs(const QXYSeries* series) {
        std::vector<double> v;
        for (const QPointF& p : series->points()) v.push_back(p.x());
        return v;
    }
    static std::vector<double> Ys(const QXYSeries* series) {
        std::vector<double> v;
        for (const QPointF& p : series->points()) v.push_back(p.y());
        return v;
    }

    platform::DialogRecorder dialogs;
    std::unique_ptr<TMainForm> window;
};

// A host hook that runs a probe whenever the engine lets the window process
// messages, i.e. in the middle of a computation; installed for its lifetime.
class ComputationProbe : public platform::HostHook {
public:
    explicit ComputationProbe(std::function<void()> probe) : probe_(std::move(probe)) { platform::SetHostHook(this); }
    ~ComputationProbe() override { platform::SetHostHook(nullptr); }
    ComputationProbe(const ComputationProbe&) = delete;
    ComputationProbe& operator=(const ComputationProbe&) = delete;

    void ProcessMessages() override {
        ++calls;
        if (probe_) probe_();
        QCoreApplication::processEvents();
    }
    int calls = 0;

private:
    std::function<void()> probe_;
};

}  // namespace zelt_test
