// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoldLabel.h"

#include <QLabel>

// Bolds a copy of the label's own font: family and size stay.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
