// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosResultsTable.h"

#include "BoldLabel.h"
#include "WidgetTableWidgetCopyContents.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Lays out the results panel: a header with hit count and progress bar, the status table, and a
// credit line. Nothing here updates them; the label, bar and table are public members for other
// code to fill.
constexpr int kProgressBarHeight = 15;

} // namespace

WidgetPlosResultsTable::WidgetPlosResultsTable(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    auto *title = boldLabel(QStringLiteral("Total Hits:"), this);
    labelHitCount = new QLabel(QStringLiteral("0/0"), this);
    progressBar = new QProgressBar(this);
    progressBar->setMaximumHeight(kProgressBarHeight);
    // The hit count beside the bar gives the figures, so the bar shows no percentage.
    progressBar->setTextVisible(false);
    progressBar->setValue(0);
    header->addWidget(title);
    header->addWidget(labelHitCount);
    header->addStretch();
    header->addWidget(progressBar);
    layout->addLayout(header);

    table = new WidgetTableWidgetCopyContents(this);
    table->addHeaderRow(
        {QStringLiteral("Index"), QStringLiteral("File ID"), QStringLiteral("Status")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->sortByColumn(0, Qt::AscendingOrder);
    // The table has no article rows yet, so this fits the columns to their headings; the last one
    // then stretches over the remaining width.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide(); // the Index column numbers the rows
    layout->addWidget(table);

    // PLOS asks the applications that show results from its API to say so.
    auto *credit = new QLabel(QStringLiteral("Data Provided by PLOS"), this);
    credit->setAlignment(Qt::AlignRight);
    QFont small = credit->font();
    // Scales the label's own font, so the credit follows the application's font: 10 points become
    // 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    credit->setFont(small);
    // A disabled label is drawn in the muted colours of the palette.
    credit->setEnabled(false);
    layout->addWidget(credit);
}

WidgetPlosResultsTable::~WidgetPlosResultsTable() = default;
