// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

// One call made on a thread of its own, so that the window's thread never
// waits for it (a request to a service that may take a minute to answer).
// Its outcome comes back to `context`'s thread: `done` with the result, or
// `failed` with what the call threw; either may destroy the call. The call
// is handed a stop test, which says yes once stop() was asked for; a call
// that heeds it ends soon after. Destroying the object asks the call to stop
// and waits for its thread; an outcome not yet delivered is then never
// delivered.
class BackgroundCall
{
public:
    using StopTest = std::function<bool()>;

    // Starts `call`: BackgroundCall::start<int>(this, count, show, warn).
    template <class Result>
    static std::unique_ptr<BackgroundCall>
    start(QObject *context, std::function<Result(const StopTest &)> call,
          std::function<void(Result)> done, std::function<void(std::exception_ptr)> failed)
    {
        std::unique_ptr<BackgroundCall> made(new BackgroundCall);
        made->begin(context, std::move(call), std::move(done), std::move(failed));
        return made;
    }
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall &) = delete;
    BackgroundCall &operator=(const BackgroundCall &) = delete;

    // Asks the call to stop; its outcome (often a Stopped failure) still comes.
    void stop() { *stopFlag = true; }

private:
    BackgroundCall() = default;

    template <class Result>
    void begin(QObject *back, std::function<Result(const StopTest &)> call,
               std::function<void(Result)> done, std::function<void(std::exception_ptr)> failed)
    {
        // Read and cleared on `back`'s thread only.
        const std::shared_ptr<bool> wanted = alive;
        const StopTest stopping = [flag = stopFlag] { return flag->load(); };
        worker.reset(QThread::create([call = std::move(call), done = std::move(done),
                                      failed = std::move(failed), back, stopping, wanted]() {
            try {
                Result result = call(stopping);
                QMetaObject::invokeMethod(
                    back,
                    [done, wanted, result = std::move(result)] {
                        if (*wanted) {
                            done(result);
                        }
                    },
                    Qt::QueuedConnection);
            } catch (...) {
                QMetaObject::invokeMethod(
                    back,
                    [failed, wanted, error = std::current_exception()] {
                        if (*wanted) {
                            failed(error);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }));
        worker->start();
    }

    const std::shared_ptr<std::atomic<bool>> stopFlag = std::make_shared<std::atomic<bool>>(false);
    // Cleared when the call is destroyed: no outcome is delivered after.
    const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::unique_ptr<QThread> worker;
};
