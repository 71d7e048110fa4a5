#include "app/InProce.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Processes messages until `done` holds; false when it does not within the
// hang limit (a hang, not a speed, is what this guards against).
template <class Done>
bool ProcessUntil(Done done) {
    QDeadlineTimer deadline(zelt_test::kHangLimit);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(ProgressWindowTest, OpensWithTheDesignedTextsAndTheFirstTime) {
    QElapsedTimer sinceCreation;
    sinceCreation.start();
    TInCal window(nullptr);
    EXPECT_EQ(window.windowTitle(), "Tessaro System...");
    EXPECT_EQ(window.size(), QSize(301, 155));
    EXPECT_EQ(window.Label1->text(), "In calculating surface NMR response");
    EXPECT_EQ(window.Label2->text(), "Please wait...");
    EXPECT_GT(window.Label2->font().pixelSize(), window.Label1->font().pixelSize());
    // Before the first tick.
    EXPECT_EQ(window.Label3->text(), "Time Elapsed: 0 s.");
    EXPECT_EQ(window.Timer1->interval(), 100);
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(window.UpdateThread->Running());

    EXPECT_EQ(TInCal::ElapsedText(75), "Time Elapsed: 75 s.");
    // A tick shows the whole seconds since the window opened (0 unless the
    // machine is very busy).
    window.Timer1Timer();
    const qint64 most = sinceCreation.elapsed() / 1000;
    bool shown = false;
    for (qint64 seconds = 0; seconds <= most; ++seconds)
        shown = shown || window.Label3->text() == TInCal::ElapsedText(seconds);
    EXPECT_TRUE(shown) << window.Label3->text().toStdString();
}

// The window stays until its command deletes it.
TEST(ProgressWindowTest, IgnoresAttemptsToCloseIt) {
    TInCal window(nullptr);
    window.Show();
    ASSERT_TRUE(window.isVisible());
    EXPECT_FALSE(window.close());
    window.Close();
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
}

// The heartbeat hands the GUI thread its message processing whenever that
// processes messages, and ends with the window: its thread is joined, and a
// call still queued is dropped.
TEST(ProgressWindowTest, HeartbeatRunsWhileTheWindowLivesAndEndsWithIt) {
    auto window = std::make_unique<TInCal>(nullptr);
    TUpdateProcess* heartbeat = window->UpdateThread.get();
    ASSERT_TRUE(ProcessUntil([&] { return heartbeat->Calls() >= 3; }));
    window.reset();
    // Nothing of it is left to run.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    // Deleted right after creation, before the GUI thread ran any call.
    auto quick = std::make_unique<TInCal>(nullptr);
    quick.reset();
    QCoreApplication::processEvents();
}

// A pending message is processed inside the synchronised routine: a long
// computation that lets the GUI thread run it keeps the windows alive.
TEST(ProgressWindowTest, UpdateCaptionProcessesPendingMessages) {
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    TUpdateProcess::UpdateCaption();
    EXPECT_TRUE(delivered);
}

TEST(ProgressWindowTest, SuspendedHeartbeatEndsWithoutRunning) {
    TUpdateProcess heartbeat;
    EXPECT_FALSE(heartbeat.Running());
    heartbeat.Terminate();
    heartbeat.Resume();  // asked to stop before it starts: it ends at once
    ASSERT_TRUE(ProcessUntil([&] { return true; }));
    EXPECT_EQ(heartbeat.Calls(), 0);
}

}  // namespace
