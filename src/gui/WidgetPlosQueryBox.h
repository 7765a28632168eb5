// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One row of the query builder: the logic word that joins it to the rows
// above, the field to search and the text to look for.
class WidgetPlosQueryBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosQueryBox)

public:
    explicit WidgetPlosQueryBox(QWidget *parent = nullptr);
    ~WidgetPlosQueryBox() override;

    // The search service's key of the chosen field.
    QString fieldKey() const;

    QLabel *label = nullptr;
    QComboBox *comboBoxLogic = nullptr;
    QComboBox *comboBoxField = nullptr;
    QLineEdit *lineEditQuery = nullptr;
    QPushButton *pushButtonDel = nullptr;
    QPushButton *pushButtonAdd = nullptr;
};
