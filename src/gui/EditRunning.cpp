// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditRunning.h"

#include "Stop.h"

#include <stdexcept>

// Runs the edit through BackgroundCall and turns its end into one of the two callbacks. The edit
// is given the stop test to poll, and `done` gets a reference into the shared result, good for the
// length of that call.
EditRunning::EditRunning(QObject *context, Edit edit,
                         std::function<void(ClusterEdits::Edited &)> done,
                         std::function<void(const QString &why)> failed)
{
    // Handed over by pointer: a million sentences' labels are not copied on
    // the way.
    using Shared = std::shared_ptr<ClusterEdits::Edited>;
    call = BackgroundCall::start<Shared>(
        context,
        [edit = std::move(edit)](const BackgroundCall::StopTest &stopping) {
            return std::make_shared<ClusterEdits::Edited>(edit(stopping));
        },
        [done](Shared edited) { done(*edited); },
        [failed](const std::exception_ptr &error) {
            // Rethrown so that the exception's type picks the reason. The narrower types must come
            // before std::exception, from which bad_alloc derives.
            try {
                std::rethrow_exception(error);
            } catch (const numeric::Stopped &) {
                failed(QString());
            } catch (const std::bad_alloc &) {
                failed(QStringLiteral("there was not enough memory for it"));
            } catch (const std::exception &other) {
                failed(QString::fromStdString(other.what()));
            }
        });
}
