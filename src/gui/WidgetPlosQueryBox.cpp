// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosQueryBox.h"

#include "BoldLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

// The fields a row can search: display text and the service's key.
const std::pair<const char *, const char *> kFields[] = {
    {"All Fields", "everything"},
    {"Title", "title"},
    {"Author", "author"},
    {"Body", "body"},
    {"Abstract", "abstract"},
    {"Subject", "subject"},
    {"Publication Date", "publication_date"},
    {"Accepted Date", "accepted_date"},
    {"DOI (Digital Object Identifier)", "id"},
    {"Article Type", "article_type"},
    {"Author Affiliations", "author_affiliate"},
    {"Competing Interest Statement", "competing_interest"},
    {"Conclusions", "conclusions"},
    {"Editor", "editor"},
    {"eNumber", "elocation_id"},
    {"Figure & Table Captions", "figure_table_caption"},
    {"Financial Disclosure Statement", "financial_disclosure"},
    {"Introduction", "introduction"},
    {"Issue Number", "issue"},
    {"Materials and Methods", "materials_and_methods"},
    {"Received Date", "received_date"},
    {"References", "reference"},
    {"Results & Discussion", "results_and_discussion"},
    {"Supporting Information", "supporting_information"},
    {"Trial Registration", "trial_registration"},
    {"Volume Number", "volume"},
};

// The common fields stand above this line, the specialised ones below.
constexpr int kSeparatorIndex = 6;

} // namespace

WidgetPlosQueryBox::WidgetPlosQueryBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    label = boldLabel(QStringLiteral("Query"), this);

    comboBoxLogic = new QComboBox(this);
    comboBoxLogic->addItems({QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")});

    comboBoxField = new QComboBox(this);
    for (const auto &[text, key] : kFields) {
        comboBoxField->addItem(QString::fromUtf8(text), QString::fromUtf8(key));
    }
    comboBoxField->insertSeparator(kSeparatorIndex);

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
    return comboBoxField->currentData().toString();
}
