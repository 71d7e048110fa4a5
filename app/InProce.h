#pragma once
// The progress window of the long computations: what runs, "Please wait...",
// and the seconds it has taken so far. While it exists its heartbeat thread
// keeps handing the GUI thread a routine that processes pending messages, so
// repaints and the timer text advance wherever the computation lets the GUI
// thread process messages.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// The heartbeat: a thread that hands UpdateCaption to the GUI thread, waits
// until it has run, and starts over until it is asked to stop. It touches
// nothing of the window; the only state the two threads share is guarded by
// one mutex.
class TUpdateProcess {
public:
    // Created suspended: Resume starts the loop.
    TUpdateProcess();
    // Asks the loop to stop and waits for the thread to end; a call still
    // queued for the GUI thread is dropped.
    ~TUpdateProcess();
    TUpdateProcess(const TUpdateProcess&) = delete;
    TUpdateProcess& operator=(const TUpdateProcess&) = delete;

    void Resume();
    // The stop request: the loop ends at once, also while it waits for the GUI thread.
    void Terminate();
    bool Running() const { return thread_.joinable(); }
    // Synchronised calls the GUI thread has run so far.
    int Calls() const { return calls_; }

    // Runs on the GUI thread: processes the application's pending messages twice.
    static void UpdateCaption();

private:
    void Execute();

    // Lives on the GUI thread; the queued calls are addressed to it, so those
    // still pending die with it.
    QObject target_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;
    bool pending_ = false;
    std::atomic<int> calls_{0};
};

class TInCal : public platform::TForm {
    Q_OBJECT
public:
    // Starts the heartbeat and the elapsed time.
    explicit TInCal(QWidget* owner);
    // Stops the heartbeat (waits for its thread), then the window goes.
    ~TInCal() override;

    QLabel* Label1;  // the task text
    QLabel* Label2;  // "Please wait..."
    QTimer* Timer1;  // 100 ms
    QLabel* Label3;  // "Time Elapsed: n s."
    std::unique_ptr<TUpdateProcess> UpdateThread;

    void FormCreate();
    void Timer1Timer();

    // The text for a number of whole seconds.
    static QString ElapsedText(qint64 seconds);

protected:
    // The window stays until its command deletes it: the user cannot close it.
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    // Monotonic: the elapsed time never runs backwards (no jump at midnight or
    // when the clock is set).
    QElapsedTimer start_;
};
