// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosQuery.h"

#include "BoldLabel.h"
#include "ExceptionHandler.h"
#include "QueryComposer.h"
#include "WidgetPlosQueryBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Builds a search query from a stack of row widgets and shows it in an editable line. Data flows
// one way: a change in a row recomposes the whole query from terms() into the viewer line, and
// text typed there is not read back into the rows. edit_query_layout is the only list of rows, so
// its order is the query's order. It holds at least one row from construction on, which
// clear_rows() relies on.
WidgetPlosQuery::WidgetPlosQuery(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    viewer_layout = new QHBoxLayout;
    auto *title = boldLabel(QStringLiteral("Query Viewer/Editor"), this);
    lineEditQueryViewer = new QLineEdit(this);
    lineEditQueryViewer->setPlaceholderText(QStringLiteral("View or edit queries here"));
    viewer_layout->addWidget(title);
    viewer_layout->addWidget(lineEditQueryViewer);

    edit_query_layout = new QVBoxLayout;
    layout->addLayout(viewer_layout);
    layout->addLayout(edit_query_layout);

    add_query_box();
}

WidgetPlosQuery::~WidgetPlosQuery() = default;

// The layout is read afresh on each call, so a row taken out of it is gone from the result at
// once, even while the widget itself still awaits deletion.
QList<WidgetPlosQueryBox *> WidgetPlosQuery::rows() const
{
    QList<WidgetPlosQueryBox *> found;
    for (int i = 0; i < edit_query_layout->count(); ++i) {
        if (auto *row =
                qobject_cast<WidgetPlosQueryBox *>(edit_query_layout->itemAt(i)->widget())) {
            found.append(row);
        }
    }
    return found;
}

void WidgetPlosQuery::add_query_box()
{
    auto *row = new WidgetPlosQueryBox(this);
    connect(row->pushButtonAdd, &QPushButton::clicked, this,
            ExceptionHandler::guarded([this] { add_query_box(); }));
    connect(row->pushButtonDel, &QPushButton::clicked, this,
            ExceptionHandler::guarded([this, row] { del_query_box(row); }));
    // Generic because the signals below carry different types, a QString from the line edit and an
    // int from the combo boxes.
    const auto update = ExceptionHandler::guarded(
        [this](const auto &value) { update_viewer(QVariant::fromValue(value)); });
    connect(row->lineEditQuery, &QLineEdit::textChanged, this, update);
    connect(row->comboBoxLogic, QOverload<int>::of(&QComboBox::currentIndexChanged), this, update);
    connect(row->comboBoxField, QOverload<int>::of(&QComboBox::currentIndexChanged), this, update);

    // The look of a row is fixed here: only the first row ever made shows
    // the label, every later one its logic word.
    if (edit_query_layout->count() == 0) {
        row->comboBoxLogic->hide();
    } else {
        row->label->hide();
    }
    edit_query_layout->addWidget(row);
}

void WidgetPlosQuery::del_query_box(WidgetPlosQueryBox *item)
{
    // The index test also turns away a row already taken out and waiting for deletion, should
    // another click on it arrive.
    if (edit_query_layout->count() <= 1 || edit_query_layout->indexOf(item) < 0) {
        return;
    }
    // Out of the layout before update_viewer() runs, because terms() takes its rows from there;
    // hidden as well, since the widget remains a child of this one until it is deleted.
    edit_query_layout->removeWidget(item);
    item->hide();
    // The row's term leaves the query with it.
    update_viewer(QVariant());
    // The click that asks for this comes from the row's own button.
    item->deleteLater();
}

std::vector<QueryComposer::Row> WidgetPlosQuery::terms() const
{
    std::vector<QueryComposer::Row> found;
    for (const WidgetPlosQueryBox *row : rows()) {
        found.push_back(
            {row->comboBoxLogic->currentText(), row->fieldKey(), row->lineEditQuery->text()});
    }
    return found;
}

QString WidgetPlosQuery::rows_text() const
{
    return QueryComposer::rows_text(terms());
}

void WidgetPlosQuery::restore_rows(const QString &text)
{
    const std::vector<QueryComposer::Row> kept = QueryComposer::rows_from_text(text);
    if (kept.empty()) {
        return;
    }
    clear_rows();
    // clear_rows() leaves one row, so three kept rows need two more.
    for (size_t i = 1; i < kept.size(); ++i) {
        add_query_box();
    }
    const QList<WidgetPlosQueryBox *> boxes = rows();
    for (int i = 0; i < static_cast<int>(kept.size()) && i < boxes.size(); ++i) {
        const QueryComposer::Row &row = kept[static_cast<size_t>(i)];
        WidgetPlosQueryBox *box = boxes[i];
        // Unblocked, these setters would set off update_viewer() and overwrite the viewer line
        // with a half-restored query.
        const QSignalBlocker logic(box->comboBoxLogic);
        const QSignalBlocker field(box->comboBoxField);
        const QSignalBlocker words(box->lineEditQuery);
        // A word the box does not offer gives -1, which would clear the selection if set; the box
        // keeps its choice instead.
        if (const int at = box->comboBoxLogic->findText(row.logic); at >= 0) {
            box->comboBoxLogic->setCurrentIndex(at);
        }
        if (const int at = box->comboBoxField->findData(row.field_key); at >= 0) {
            box->comboBoxField->setCurrentIndex(at);
        }
        box->lineEditQuery->setText(row.text);
    }
}

void WidgetPlosQuery::clear_rows()
{
    const QList<WidgetPlosQueryBox *> boxes = rows();
    // Taken out at once, so rows added next see a count of one and show their logic word instead
    // of the label.
    for (int i = 1; i < boxes.size(); ++i) {
        edit_query_layout->removeWidget(boxes[i]);
        boxes[i]->hide();
        boxes[i]->deleteLater();
    }
    WidgetPlosQueryBox *top = boxes.first();
    const QSignalBlocker words(top->lineEditQuery);
    top->lineEditQuery->clear();
}

void WidgetPlosQuery::update_viewer(const QVariant & /*new_value*/)
{
    lineEditQueryViewer->setText(QueryComposer::compose(terms()));
}
