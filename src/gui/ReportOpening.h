// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundCall.h"
#include "ReportReader.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A report folder read on a thread of its own, so that the window goes on
// (and offers Stop) while a million rows are read. Its outcome comes back to
// `context`'s thread: `opened` with the report, or `failed` with why it
// could not be opened (empty: it was stopped). Destroyed, it stops the
// reading and delivers nothing.
class ReportOpening
{
public:
    ReportOpening(QObject *context, const QString &folder,
                  std::function<void(ReportReader::Opened &)> opened,
                  std::function<void(const QString &why)> failed);

    void stop() { call->stop(); }

private:
    std::unique_ptr<BackgroundCall> call;
};
