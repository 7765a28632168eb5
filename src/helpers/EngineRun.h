// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QThread>

#include <memory>
#include <tuple>

// One engine's run on a thread of its own: the engine's main() runs when the
// thread starts, and the thread quits when the engine emits one of the
// signals that end its runs. The run owns both. Destroying a run that is still at
// work asks the engine to stop and waits for its thread, so an engine never
// outlives the object that shows its results.
//
// Engine: a QObject with the slots main() and stop_running(), and a static
// ends() that gives the signals ending a run, as a tuple.
template <class Engine>
class EngineRun
{
public:
    explicit EngineRun(std::unique_ptr<Engine> engine)
        : job(std::move(engine)), worker(std::make_unique<QThread>())
    {
        job->moveToThread(worker.get());
        std::apply(
            [this](auto... ends) {
                (QObject::connect(job.get(), ends, worker.get(), &QThread::quit), ...);
            },
            Engine::ends());
        QObject::connect(worker.get(), &QThread::started, job.get(), &Engine::main);
    }
    ~EngineRun()
    {
        if (job && worker->isRunning()) {
            job->stop_running();
            worker->quit();
            worker->wait();
        }
    }
    EngineRun(const EngineRun &) = delete;
    EngineRun &operator=(const EngineRun &) = delete;

    void start() { worker->start(); }
    Engine &engine() const { return *job; }
    // Hands out the engine of a run whose thread has finished (null while it
    // runs), so that its owner may free it on another thread: nothing is
    // sent to it any more. The run is then done with.
    std::unique_ptr<Engine> release_engine()
    {
        return worker->isRunning() ? nullptr : std::move(job);
    }
    QThread *thread() const { return worker.get(); }

private:
    // Destroyed after the thread has finished: the engine last.
    std::unique_ptr<Engine> job;
    const std::unique_ptr<QThread> worker;
};
