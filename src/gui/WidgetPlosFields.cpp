// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosFields.h"

#include "BoldLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct Field
{
    const char *text; // a doubled ampersand shows as one
    const char *key;
    bool ticked;
};

struct Group
{
    const char *title;
    std::initializer_list<Field> fields;
};

const Group kGroups[] = {
    {"Collected Fields (Main)",
     {{"Title", "title", true},
      {"Author", "author", false},
      {"Abstract", "abstract", true},
      {"Introduction", "introduction", false},
      {"Materials && Methods", "materials_and_methods", false},
      {"Results && Discussion", "results_and_discussion", false},
      {"Conclusions", "conclusions", false},
      {"Supporting Information", "supporting_information", false}}},
    {"Collected Fields (Other)",
     {{"Author Affiliations", "author_affiliate", false},
      {"Figure && Table Captions", "figure_table_caption", false},
      {"Competing Interest Statement", "competing_interest", false},
      {"Financial Disclosure Statement", "financial_disclosure", false},
      {"References", "reference", false}}},
    {"Collected Fields (Extras)",
     {{"Body", "body", false},
      {"All Fields (Combined)", "everything", false},
      {"All Fields (Auto Generated)", "auto", false},
      {"PDF File", "pdf", false}}},
};

} // namespace

WidgetPlosFields::WidgetPlosFields(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Group &group : kGroups) {
        layout->addWidget(boldLabel(QString::fromUtf8(group.title), this));
        for (const Field &field : group.fields) {
            auto *box = new QCheckBox(QString::fromUtf8(field.text), this);
            box->setChecked(field.ticked);
            layout->addWidget(box);
            field_widgets.append({box, QString::fromUtf8(field.key)});
        }
    }
    layout->addStretch();
}

WidgetPlosFields::~WidgetPlosFields() = default;

QStringList WidgetPlosFields::get_required_fields() const
{
    QStringList keys;
    for (const FieldBox &field : field_widgets) {
        if (!field.box->isChecked()) {
            continue;
        }
        keys.append(field.key);
        if (field.key == QStringLiteral("abstract")) {
            keys.append(QStringLiteral("abstract_primary_display"));
        }
    }
    return keys;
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
