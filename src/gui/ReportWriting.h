// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterResult.h"
#include "CrossTable.h"
#include "Prompter.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The shown result's report written where the user says, with the
// cross-table shown: Export Report into a folder of their choice (asking
// before it replaces what is no run's), Save Report over the report it came
// from. Each says what it wrote or why it did not, and returns the folder
// written.
class ReportWriting
{
public:
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *, const QString &, const QString &)>;

    static std::optional<QString> export_report(QWidget *parent, const Prompter &prompter,
                                                const FolderChooser &choose,
                                                const ClusterResult *result,
                                                const std::optional<CrossTable> &shown,
                                                const QString &suggested);
    static std::optional<QString> save_report(QWidget *parent, const Prompter &prompter,
                                              const ClusterResult *result,
                                              const std::optional<CrossTable> &shown);
};
