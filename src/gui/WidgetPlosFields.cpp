// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosFields.h"

#include "ArticleFields.h"
#include "BoldLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// Builds a check box for each article field, under a bold title per group, and turns the ticked
// ones into the keys a request needs. The constructor stores each box beside its key in
// field_widgets, and both lookups walk that list, so it has to follow the order of the layout.
WidgetPlosFields::WidgetPlosFields(QWidget *parent) : QWidget(parent)
{
    // The boxes scroll in a low window instead of stretching it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With no sideways bar, a box wider than the viewport could not be reached, which is why the
    // minimum width below matters.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inside = new QWidget(scroll);
    auto *layout = new QVBoxLayout(inside);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const ArticleFields::Group &group : ArticleFields::groups()) {
        layout->addWidget(boldLabel(group.title, inside));
        for (const ArticleFields::Field &field : group.fields) {
            auto *box = new QCheckBox(field.label, inside);
            box->setChecked(field.ticked);
            layout->addWidget(box);
            field_widgets.append({box, field.key});
        }
    }
    // Takes up spare height, so that the boxes stay together at the top.
    layout->addStretch();
    scroll->setWidget(inside);
    // As wide as the boxes, so that none is cut.
    scroll->setMinimumWidth(inside->sizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(scroll);
}

WidgetPlosFields::~WidgetPlosFields() = default;

QStringList WidgetPlosFields::get_required_fields() const
{
    QStringList chosen;
    for (const FieldBox &field : field_widgets) {
        if (field.box->isChecked()) {
            chosen.append(field.key);
        }
    }
    return ArticleFields::request_keys(chosen);
}

QCheckBox *WidgetPlosFields::field_widget(const QString &text) const
{
    for (const FieldBox &field : field_widgets) {
        // Compares the whole text, case included; the first match wins.
        if (field.box->text() == text) {
            return field.box;
        }
    }
    return nullptr;
}
