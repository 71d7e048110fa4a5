/*
 * Shows a wait window with a task line, "Please wait..." and a seconds counter, while a helper
 * thread keeps the GUI thread processing messages during long computations. TUpdateProcess owns
 * that thread. Each loop posts one call of UpdateCaption to the GUI thread and sleeps until the
 * call has run, so at most one call is queued at a time. TInCal creates the worker suspended.
 * FormCreate then starts the clock, the 100 ms timer and the worker, in that order. The destructor
 * stops and joins the worker before the window is torn down.
 */
#include "app/InProce.h"

#include <QCloseEvent>
#include <QCoreApplication>

TUpdateProcess::TUpdateProcess() = default;

TUpdateProcess::~TUpdateProcess() {
    // Terminate comes before join: otherwise the loop could be asleep waiting for a GUI call and
    // join would block.
    Terminate();
    if (thread_.joinable()) thread_.join();
}

void TUpdateProcess::Resume() {
    // A second Resume starts nothing, even after Terminate, because the thread stays joinable
    // until the destructor joins it.
    if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TUpdateProcess::Terminate() {
    {
        // The flag is set under the mutex so the loop cannot check it, miss the change and then
        // sleep through the notify.
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TUpdateProcess::UpdateCaption() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void TUpdateProcess::Execute() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!terminated_) {
        // pending_ is raised before the call is posted. The wait below then blocks until the GUI
        // thread lowers it, and returns at once if the call already ran.
        pending_ = true;
        // The mutex is released while posting because the GUI-side lambda must take it to clear
        // pending_.
        lock.unlock();
        QMetaObject::invokeMethod(
            &target_,
            [this] {
                UpdateCaption();
                ++calls_;
                {
                    std::lock_guard<std::mutex> done(mutex_);
                    pending_ = false;
                }
                wake_.notify_all();
            },
            Qt::QueuedConnection);
        lock.lock();
        // The wait also wakes on Terminate, so a call that never runs cannot hold the loop
        // forever.
        wake_.wait(lock, [this] { return terminated_ || !pending_; });
    }
}

TInCal::TInCal(QWidget* owner) : TForm(owner), UpdateThread(std::make_unique<TUpdateProcess>()) {
    setObjectName("InCal");
    setWindowTitle("Tessaro System...");
    SetBorderStyle(platform::BorderStyle::Dialog, false, false);
    SetStayOnTop(true);
    SetPosition(platform::FormPosition::ScreenCenter);
    setCursor(Qt::WaitCursor);
    SetClientSize(301, 155);

    Label1 = platform::NewLabel(this, "Label1", "In calculating surface NMR response", {16, 20, 270, 20});
    Label2 = platform::NewLabel(this, "Label2", "Please wait...", {16, 54, 270, 24});
    QFont larger = Label2->font();
    larger.setPixelSize(15);
    Label2->setFont(larger);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, platform::Guarded([this] { Timer1Timer(); }));
    Label3 = platform::NewLabel(this, "Label3", "Label3", {16, 100, 270, 20});

    OnCreate = [this] { FormCreate(); };
    Created();
}

// Resetting in the body stops and joins the worker before the base form and its child widgets are
// destroyed.
TInCal::~TInCal() { UpdateThread.reset(); }

// For example, 75 gives "Time Elapsed: 75 s.".
QString TInCal::ElapsedText(qint64 seconds) { return QStringLiteral("Time Elapsed: %1 s.").arg(seconds); }

void TInCal::FormCreate() {
    start_.start();
    // The label shows 0 s at once instead of "Label3" until the first tick 100 ms later.
    Label3->setText(ElapsedText(0));
    Label3->update();
    Timer1->start();
    UpdateThread->Resume();
}

// Integer division truncates: 1999 ms shows 1 s, so the text changes only once a second although
// the timer fires every 100 ms.
void TInCal::Timer1Timer() { Label3->setText(ElapsedText(start_.elapsed() / 1000)); }

void TInCal::closeEvent(QCloseEvent* event) { event->ignore(); }
