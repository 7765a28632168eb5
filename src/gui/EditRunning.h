// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundCall.h"
#include "ClusterEdits.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A merge or a split made on a thread of its own, so that the window goes on
// answering while a million sentences are described again. Its outcome comes
// back to `context`'s thread: `done` with the edited result, or `failed`
// with why it could not be made (empty: it was stopped). Destroyed, it stops
// the edit and delivers nothing.
class EditRunning
{
public:
    using Edit = std::function<ClusterEdits::Edited(const BackgroundCall::StopTest &)>;

    EditRunning(QObject *context, Edit edit, std::function<void(ClusterEdits::Edited &)> done,
                std::function<void(const QString &why)> failed);

    void stop() { call->stop(); }

private:
    std::unique_ptr<BackgroundCall> call;
};
