// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionHandler.h"
#include "ReportRecorder.h"

#include <QtTest>

#include <atomic>
#include <new>
#include <stdexcept>

namespace {

// Checks how ExceptionHandler turns a failure into a report, what guard and attempt return, and
// that a failure on a worker's thread is reported once while the thread goes on. Each test gets a
// fresh ReportRecorder from init, whose handler is the one instance() returns, and cleanup drops
// it again. Tests either hand a caught exception to report, or give a job to guard or attempt and
// look at the outcome.
struct CustomFailure
{
    int code;
};

// A worker that lives on its own thread and fails on request.
class Worker : public QObject
{
    Q_OBJECT

public slots:
    // The signal goes out only if guard returns, so its arrival shows that the exception did not
    // leave the job and reach the event loop.
    void failInJob()
    {
        ExceptionHandler::guard([] { throw std::runtime_error("the job broke"); },
                                QStringLiteral("a worker job"));
        emit jobEnded();
    }
    // True only when the slot runs on the thread the worker was moved to.
    void ping() { emit pong(QThread::currentThread() == thread()); }

signals:
    void jobEnded();
    void pong(bool onOwnThread);
};

} // namespace

class ExceptionHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void only_one_hook_at_a_time();
    void report_names_kind_message_and_place();
    void failure_of_unknown_type_is_reported();
    void guard_returns_whether_job_finished();
    void worker_failure_is_reported_once_and_thread_goes_on();

private:
    std::unique_ptr<ReportRecorder> recorder;
};

void ExceptionHandlerTest::init()
{
    recorder = std::make_unique<ReportRecorder>();
}

void ExceptionHandlerTest::cleanup()
{
    // The handler must be gone with the recorder: the next init makes a new one, and a second
    // handler beside a living one throws.
    recorder.reset();
    QCOMPARE(ExceptionHandler::instance(), nullptr);
}

void ExceptionHandlerTest::only_one_hook_at_a_time()
{
    QCOMPARE(ExceptionHandler::instance(), recorder->handler());
    QVERIFY_EXCEPTION_THROWN(ExceptionHandler second, std::logic_error);
    // The failed second handler must neither take the first one's place nor clear it.
    QCOMPARE(ExceptionHandler::instance(), recorder->handler());
}

void ExceptionHandlerTest::report_names_kind_message_and_place()
{
    QSignalSpy errors(recorder->handler(), &ExceptionHandler::errorSignal);
    try {
        throw std::out_of_range("index 7 is past the end");
    } catch (...) {
        ExceptionHandler::report(std::current_exception(), QStringLiteral("a test"));
    }
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder->reports().size(), 1);
    const QString report = recorder->reports().front();
    // The line break in the expected text ends the first line right after the type's name, so
    // nothing else may follow it there.
    QVERIFY2(report.startsWith(QStringLiteral("Unhandled failure: std::out_of_range\n")),
             qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("message: index 7 is past the end\n")));
    QVERIFY(report.contains(QStringLiteral("caught in a test")));
    // A call trace follows, its frames numbered from the place of the catch.
    QVERIFY2(report.contains(QStringLiteral("\n  #0 ")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("ExceptionHandler_test")));
}

void ExceptionHandlerTest::failure_of_unknown_type_is_reported()
{
    try {
        // This type does not derive from std::exception and has no what(), so its name is what the
        // report can tell.
        throw CustomFailure{3};
    } catch (...) {
        ExceptionHandler::report(std::current_exception(), QStringLiteral("a test"));
    }
    QCOMPARE(recorder->reports().size(), 1);
    QVERIFY2(recorder->reports().front().contains(QStringLiteral("CustomFailure")),
             qPrintable(recorder->reports().front()));
}

void ExceptionHandlerTest::guard_returns_whether_job_finished()
{
    int runs = 0;
    QVERIFY(ExceptionHandler::guard([&] { ++runs; }, QStringLiteral("a job")));
    QVERIFY(!ExceptionHandler::guard([] { throw 42; }, QStringLiteral("a job")));
    QCOMPARE(runs, 1);
    // Two jobs ran under guard, but only the one that threw leaves a report.
    QCOMPARE(recorder->reports().size(), 1);
    QVERIFY(recorder->reports().front().startsWith(QStringLiteral("Unhandled failure: int\n")));
    // Memory that ran out is said in words, not as "std::bad_alloc".
    QCOMPARE(ExceptionHandler::attempt([] { throw std::bad_alloc(); }, QStringLiteral("a run")),
             std::optional<QString>(QStringLiteral("There was not enough memory for a run")));
}

void ExceptionHandlerTest::worker_failure_is_reported_once_and_thread_goes_on()
{
    QThread thread;
    Worker worker;
    worker.moveToThread(&thread);
    // A failed check returns from the test early, and destroying a QThread that still runs ends
    // the program. Declared after the thread and the worker, this guard stops the thread before
    // either is destroyed.
    const auto stopThread = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
    });
    QSignalSpy errors(recorder->handler(), &ExceptionHandler::errorSignal);
    // Counted in the worker's thread and polled here: a signal spy must not be
    // written by one thread while another waits on it.
    std::atomic<int> ended{0};
    std::atomic<int> pongs{0};
    std::atomic<bool> onOwnThread{false};
    // The direct connection runs the lambda on the emitting thread, at the moment of the signal,
    // without going through an event loop.
    QObject::connect(
        &worker, &Worker::jobEnded, &worker, [&ended] { ++ended; }, Qt::DirectConnection);
    QObject::connect(
        &worker, &Worker::pong, &worker,
        [&](bool own) {
            // Set before the count goes up: the test waits for the count and then reads this flag,
            // so the other order could let it read too early.
            onOwnThread = own;
            ++pongs;
        },
        Qt::DirectConnection);
    thread.start();

    // Queued, so that the slot runs in the worker's event loop and not on the test's thread.
    QMetaObject::invokeMethod(&worker, &Worker::failInJob, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(ended.load() == 1, 120000);
    // The thread's event loop still answers.
    QMetaObject::invokeMethod(&worker, &Worker::ping, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(pongs.load() == 1, 120000);
    QVERIFY(onOwnThread.load());

    thread.quit();
    QVERIFY(thread.wait());
    // Compared after the thread has ended: one throw must give exactly one signal and one report.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder->reports().size(), 1);
    QVERIFY(recorder->reports().front().contains(QStringLiteral("message: the job broke")));
    QVERIFY(recorder->reports().front().contains(QStringLiteral("caught in a worker job")));
}

QTEST_GUILESS_MAIN(ExceptionHandlerTest)
#include "ExceptionHandler_test.moc"
