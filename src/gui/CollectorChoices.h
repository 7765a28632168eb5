// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CollectionRecord.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QSettings;
class QSpinBox;
class WidgetPlosFields;
class WidgetPlosQuery;
class WidgetPlosTree;

// What the collection tab's panes are set to (the folder, the hit limit, the
// fields, the query and its rows, the ticked categories): kept between
// launches, and taken back from the record of an earlier collection. The
// panes belong to the tab.
struct CollectorChoices
{
    QLineEdit *lineEditProjectPath;
    QCheckBox *checkBoxMaxHits;
    QSpinBox *spinBoxMaxHits;
    WidgetPlosFields *plosFields;
    WidgetPlosQuery *plosQueryWindow;
    WidgetPlosTree *plosTree;

    void save(QSettings &settings) const;
    void restore(const QSettings &settings) const;
    // The query, categories, fields and limit of `record`; `warn` says the
    // categories that could not be ticked.
    void load(const CollectionRecord::Stored &record,
              const std::function<void(const QString &)> &warn) const;
};
