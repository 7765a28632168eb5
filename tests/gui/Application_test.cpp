// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "ExceptionHandler.h"
#include "GuiTestMain.h"
#include "ReportRecorder.h"

#include <QtTest>

#include <atomic>
#include <stdexcept>

namespace {

// Fails on every event of the user type, and counts the events it handled.
class FailingReceiver : public QObject
{
    Q_OBJECT

public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            // The exception leaves event() itself, so the loop survives only if whatever delivers
            // the event catches it.
            throw std::runtime_error("receiver broke");
        }
        if (e->type() == QEvent::User + 1) {
            // thread() is the thread the receiver was moved to, so this is true only when that
            // thread delivers the event.
            emit handled(QThread::currentThread() == thread());
            return true;
        }
        return QObject::event(e);
    }

signals:
    void handled(bool onOwnThread);
};

} // namespace

class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failure_in_event_handler_is_reported_and_loop_goes_on();
    void failure_in_worker_thread_event_is_reported_and_thread_goes_on();

private:
    // Made anew for each test, so a count of 1 cannot include another test's reports.
    std::unique_ptr<ReportRecorder> recorder;
};

void ApplicationTest::init()
{
    recorder = std::make_unique<ReportRecorder>();
}

void ApplicationTest::cleanup()
{
    recorder.reset();
}

void ApplicationTest::failure_in_event_handler_is_reported_and_loop_goes_on()
{
    FailingReceiver receiver;
    QSignalSpy errors(recorder->handler(), &ExceptionHandler::errorSignal);
    QSignalSpy handled(&receiver, &FailingReceiver::handled);
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    // Events of equal priority arrive in posting order, so handling this one proves that the loop
    // outlived the failing one before it.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(QEvent::User + 1)));
    QVERIFY(handled.wait());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder->reports().size(), 1);
    QVERIFY(recorder->reports().front().contains(QStringLiteral("message: receiver broke")));
    QVERIFY(recorder->reports().front().contains(QStringLiteral("caught in an event handler")));
}

void ApplicationTest::failure_in_worker_thread_event_is_reported_and_thread_goes_on()
{
    QThread thread;
    FailingReceiver receiver;
    receiver.moveToThread(&thread);
    // Declared after the thread and the receiver, so it runs before either is destroyed, also when
    // a failed check returns early. Destroying a running QThread aborts the program.
    const auto stop = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
    });
    QSignalSpy errors(recorder->handler(), &ExceptionHandler::errorSignal);
    // Counted in the receiver's thread and polled here: a signal spy must not
    // be written by one thread while another waits on it.
    std::atomic<int> handled{0};
    std::atomic<bool> onOwnThread{false};
    QObject::connect(
        &receiver, &FailingReceiver::handled, &receiver,
        [&](bool own) {
            // Stored before the count goes up, so a reader that sees 1 also sees the flag that
            // belongs to it.
            onOwnThread = own;
            ++handled;
        },
        Qt::DirectConnection);
    thread.start();
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(QEvent::User + 1)));
    QTRY_VERIFY_WITH_TIMEOUT(handled.load() == 1, 120000);
    QVERIFY(onOwnThread.load());
    thread.quit();
    // Joining first means the worker can add no report while the counts are compared. The guard's
    // second quit and wait then find a finished thread.
    QVERIFY(thread.wait());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder->reports().size(), 1);
}

MORVANE_GUI_TEST_MAIN_NO_ICONS(ApplicationTest)
#include "Application_test.moc"
