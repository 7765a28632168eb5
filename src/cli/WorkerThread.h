// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EngineRun.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace cli {

// Runs `run` to its end with the application's event loop turning, which
// delivers the engine's signals: the wiring the application's tabs give their
// jobs.
template <class Engine>
void runToEnd(QCoreApplication &app, EngineRun<Engine> &run)
{
    QObject::connect(run.thread(), &QThread::finished, &app, &QCoreApplication::quit);
    run.start();
    QCoreApplication::exec();
    run.thread()->wait();
}

} // namespace cli
