// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportOpening.h"

#include <stdexcept>

// Starts the read in the background and sorts its outcome into the two callbacks: a report goes to
// `opened`, and whatever exception ended the reading is rethrown to find the text for `failed`.
// The worker captures its own copy of `folder`, so the caller's string need not outlive the
// constructor.
ReportOpening::ReportOpening(QObject *context, const QString &folder,
                             std::function<void(ReportReader::Opened &)> opened,
                             std::function<void(const QString &why)> failed)
{
    // Handed over by pointer: a million rows are not copied on the way.
    using Shared = std::shared_ptr<ReportReader::Opened>;
    call = BackgroundCall::start<Shared>(
        context,
        [folder](const BackgroundCall::StopTest &stopping) {
            return std::make_shared<ReportReader::Opened>(ReportReader::open(folder, stopping));
        },
        [opened](Shared report) { opened(*report); },
        [failed](const std::exception_ptr &error) {
            try {
                std::rethrow_exception(error);
            } catch (const ReportReader::Stopped &) {
                failed(QString());
            } catch (const std::bad_alloc &) {
                // `std::bad_alloc` is itself a `std::exception`, so this handler has to stand
                // before the general one to give its own wording.
                failed(QStringLiteral("there was not enough memory to read it"));
            } catch (const std::exception &other) {
                failed(QString::fromStdString(other.what()));
            }
        });
}
