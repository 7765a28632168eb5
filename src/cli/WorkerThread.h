// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace cli {

// Runs the engine's main() on a worker thread until one of `endSignals` asks
// the thread to quit: the wiring the application's tabs give their jobs.
template <class Engine, class... EndSignals>
void runOnWorkerThread(QCoreApplication &app, Engine *engine, EndSignals... endSignals)
{
    QThread thread;
    engine->moveToThread(&thread);
    (QObject::connect(engine, endSignals, &thread, &QThread::quit), ...);
    QObject::connect(&thread, &QThread::started, engine, &Engine::main);
    QObject::connect(&thread, &QThread::finished, &app, &QCoreApplication::quit);
    thread.start();
    QCoreApplication::exec();
    thread.wait();
}

} // namespace cli
