// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class WidgetTableWidgetCopyContents;

// The results panel of the collection tab: hits written out of the total, a
// progress bar, and one status row per article written.
class WidgetPlosResultsTable : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosResultsTable)

public:
    explicit WidgetPlosResultsTable(QWidget *parent = nullptr);
    ~WidgetPlosResultsTable() override;

    QLabel *labelHitCount = nullptr;
    QProgressBar *progressBar = nullptr;
    WidgetTableWidgetCopyContents *table = nullptr;
};
