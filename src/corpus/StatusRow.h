// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// One row of a collection run's status table: the article's number in the
// run, its cleaned identifier and what was done with it, as a kind and as
// the words the table shows.
struct StatusRow
{
    enum class Kind {
        Created,          // written by this run (its text names missing pieces)
        AlreadyCollected, // kept from the run this one resumes
        Skipped,          // not collected: the text says why
    };

    int index = 0;
    QString clean_id;
    QString status;
    Kind kind = Kind::Created;

    bool operator==(const StatusRow &other) const
    {
        return index == other.index && clean_id == other.clean_id && status == other.status &&
               kind == other.kind;
    }
};

Q_DECLARE_METATYPE(StatusRow)
