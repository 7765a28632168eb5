// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QueryComposer.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;
class WidgetPlosQueryBox;

// The query builder: a stack of rows from which it composes a query in the
// search service's syntax and shows it in an editable viewer line. Whatever
// the viewer line holds is the query a search uses.
class WidgetPlosQuery : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosQuery)

public:
    explicit WidgetPlosQuery(QWidget *parent = nullptr);
    ~WidgetPlosQuery() override;

    // The rows, top to bottom, and what each asks for.
    QList<WidgetPlosQueryBox *> rows() const;
    std::vector<QueryComposer::Row> terms() const;

    // The rows as text to keep (logic word, field key and words of each, as
    // JSON), and the rows again from it; the viewer line is left as it is.
    QString rows_text() const;
    void restore_rows(const QString &text);
    // One blank row, the viewer line left as it is: for a query that comes
    // whole from elsewhere.
    void clear_rows();

    QHBoxLayout *viewer_layout = nullptr;
    QVBoxLayout *edit_query_layout = nullptr;
    QLineEdit *lineEditQueryViewer = nullptr;

public slots:
    // Appends a blank row at the bottom.
    void add_query_box();
    // Removes `item`, unless it is the only row, and composes the query again.
    void del_query_box(WidgetPlosQueryBox *item);
    // Composes the query from all rows into the viewer line, replacing what
    // it held. The argument is the triggering signal's value, unused.
    void update_viewer(const QVariant &new_value = {});
};
