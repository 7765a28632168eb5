// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterTarget.h"

#include "ClusterOutput.h"
#include "Fail.h"

#include <QDir>
#include <QFileInfo>

// Checks a run's folders before it starts, stopping at the first thing in the way. `ready` warns
// or asks through the prompter and calls `refused_as_not_empty` last, once the target exists and
// lies outside the source. Each warning, and each question answered no, ends in a refusal.
bool ClusterTarget::refused_as_not_empty(QWidget *owner, const Prompter &prompter,
                                         const QString &target)
{
    if (target.isEmpty()) {
        return false;
    }
    const QFileInfo info(target);
    // QDir finds no entries in a folder it cannot list, so without this check such a target would
    // pass as empty.
    if (!info.isDir() || !info.isReadable()) {
        fail(QStringLiteral("Cannot list the target folder %1").arg(target));
    }
    // Hidden and system entries count too: a folder holding just a dot file is still asked about.
    if (QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                             QDir::System)) {
        return false;
    }
    return !prompter.ask(
        owner, QStringLiteral("The target folder is not empty. Do you want to continue? "));
}

bool ClusterTarget::ready(QWidget *owner, const Prompter &prompter, const QString &source,
                          const QString &target, bool create_output)
{
    if (source.isEmpty()) {
        prompter.warn(owner, QStringLiteral("The source folder is empty. "));
        return false;
    }
    if (!create_output) {
        return true;
    }
    if (target.isEmpty()) {
        prompter.warn(owner, QStringLiteral("The target folder is empty. "));
        return false;
    }
    if (!QFileInfo::exists(target)) {
        // A folder still to be made is offered, not refused.
        if (!prompter.ask(owner, QStringLiteral("The target folder %1 does not exist. Create it? ")
                                     .arg(QDir::toNativeSeparators(target)))) {
            return false;
        }
        if (!QDir().mkpath(target)) {
            prompter.warn(owner, QStringLiteral("The target folder %1 cannot be created. ")
                                     .arg(QDir::toNativeSeparators(target)));
            return false;
        }
    }
    if (ClusterOutput::target_inside_source(source, target)) {
        prompter.warn(owner, QString::fromUtf8(ClusterOutput::kTargetInsideSource));
        return false;
    }
    // A folder just made above is empty, so the user is not asked a second time.
    return !refused_as_not_empty(owner, prompter, target);
}
