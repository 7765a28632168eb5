// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosQueryBox.h"

#include "BoldLabel.h"
#include "QueryComposer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Lays out one query row and offers the chosen field's key. Both the label and the logic box are
// created here; WidgetPlosQuery hides one of them when it adds the row and connects the buttons
// and inputs.
WidgetPlosQueryBox::WidgetPlosQueryBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    label = boldLabel(QStringLiteral("Query"), this);

    comboBoxLogic = new QComboBox(this);
    // AND comes first, so a new row starts with it.
    comboBoxLogic->addItems({QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")});

    comboBoxField = new QComboBox(this);
    for (const QueryComposer::SearchField &field : QueryComposer::search_fields()) {
        // The key travels as the item's data, where fieldKey reads it back, so labels can change
        // without touching the query.
        comboBoxField->addItem(field.label, field.key);
    }
    // The common fields above the line, the specialised ones below.
    comboBoxField->insertSeparator(QueryComposer::kCommonFields);

    lineEditQuery = new QLineEdit(this);
    lineEditQuery->setPlaceholderText(QStringLiteral("Type your query here"));

    pushButtonDel = new QPushButton(QIcon(QStringLiteral(":icons/delete.png")), QString(), this);
    pushButtonDel->setToolTip(QStringLiteral("Remove this row"));
    pushButtonAdd = new QPushButton(QIcon(QStringLiteral(":icons/add.png")), QString(), this);
    pushButtonAdd->setToolTip(QStringLiteral("Add a row at the bottom"));

    layout->addWidget(label);
    layout->addWidget(comboBoxLogic);
    layout->addWidget(comboBoxField);
    layout->addWidget(lineEditQuery);
    layout->addWidget(pushButtonDel);
    layout->addWidget(pushButtonAdd);
}

WidgetPlosQueryBox::~WidgetPlosQueryBox() = default;

QString WidgetPlosQueryBox::fieldKey() const
{
    // Read from the item rather than looked up by index: the separator takes up an index of its
    // own, which shifts the fields below it by one.
    return comboBoxField->currentData().toString();
}
