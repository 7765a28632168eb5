// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;

// The article fields a collection run writes, one check box each, in three
// groups. "auto" and "pdf" ask for the section split and the printable PDF.
class WidgetPlosFields : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosFields)

public:
    struct FieldBox
    {
        QCheckBox *box = nullptr;
        QString key;
    };

    explicit WidgetPlosFields(QWidget *parent = nullptr);
    ~WidgetPlosFields() override;

    // The keys of the ticked boxes in the panel's order; "abstract_primary_display"
    // follows "abstract".
    QStringList get_required_fields() const;
    // The box whose text is `text` (as set, ampersands doubled), or null.
    QCheckBox *field_widget(const QString &text) const;

    // In the panel's order.
    QList<FieldBox> field_widgets;
};
