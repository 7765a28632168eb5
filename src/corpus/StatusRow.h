// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// One row of a collection run's status table: the article's number in the
// run, its cleaned identifier and what was done with it.
struct StatusRow
{
    int index = 0;
    QString clean_id;
    QString status;

    bool operator==(const StatusRow &other) const
    {
        return index == other.index && clean_id == other.clean_id && status == other.status;
    }
};

Q_DECLARE_METATYPE(StatusRow)
