// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosFields.h"

#include "ArticleFields.h"
#include "BoldLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

WidgetPlosFields::WidgetPlosFields(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const ArticleFields::Group &group : ArticleFields::groups()) {
        layout->addWidget(boldLabel(group.title, this));
        for (const ArticleFields::Field &field : group.fields) {
            auto *box = new QCheckBox(field.label, this);
            box->setChecked(field.ticked);
            layout->addWidget(box);
            field_widgets.append({box, field.key});
        }
    }
    layout->addStretch();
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
        if (field.box->text() == text) {
            return field.box;
        }
    }
    return nullptr;
}
