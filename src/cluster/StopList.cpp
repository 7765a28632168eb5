// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopList.h"

#include "StopListWords.h"

#include <QStringList>

const QSet<QString> &StopList::english()
{
    static const QSet<QString> words = [] {
        QSet<QString> found;
        const QStringList listed =
            QString::fromUtf8(kStopListWords).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : listed) {
            found.insert(word);
        }
        // The modal verbs the list leaves out but for their negations
        // ("can't"): as frequent in research text, and no more a topic.
        for (const char *modal : {"can", "may", "might", "must", "shall", "will"}) {
            found.insert(QString::fromLatin1(modal));
        }
        return found;
    }();
    return words;
}
