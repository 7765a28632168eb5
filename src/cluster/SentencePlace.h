// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// Where a sentence came from: its source document (an index into the run's
// list of documents), its index among that document's sentences, and its
// place in the document's text (see DecodedDocument for how it counts).
struct SentencePlace
{
    int document = -1;
    int index = -1;
    qint64 offset = 0;
    qint64 length = 0;

    bool operator==(const SentencePlace &o) const
    {
        return document == o.document && index == o.index && offset == o.offset &&
               length == o.length;
    }
};

using SentencePlaces = std::vector<SentencePlace>;

// Where the sentences of a run came from: its source documents and each
// sentence's place, in the order of the sentence files.
struct SentenceOrigins
{
    QStringList documents;
    SentencePlaces places;
};

Q_DECLARE_METATYPE(SentencePlaces)
Q_DECLARE_METATYPE(SentenceOrigins)
