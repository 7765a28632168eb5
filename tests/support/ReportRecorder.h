// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExceptionHandler.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Installs the failure hook for one test and keeps the reports it writes,
// from whichever thread they come.
class ReportRecorder
{
public:
    ReportRecorder()
        : hook([this](const QString &report) {
            const QMutexLocker locker(&lock);
            written << report;
        })
    {}

    QStringList reports() const
    {
        const QMutexLocker locker(&lock);
        return written;
    }

    ExceptionHandler *handler() { return &hook; }

private:
    mutable QMutex lock;
    QStringList written;
    ExceptionHandler hook; // last: it goes first, before what it writes to
};
