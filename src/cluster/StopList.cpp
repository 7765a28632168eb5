// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopList.h"

#include "StopListWords.h"

#include <QStringList>

// Builds a hash set from the space-separated UTF-8 word list on the first call and gives later
// callers a reference to that same set.
const QSet<QString> &StopList::english()
{
    static const QSet<QString> words = [] {
        QSet<QString> found;
        const QStringList listed =
            QString::fromUtf8(kStopListWords).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : listed) {
            found.insert(word);
        }
        return found;
    }();
    return words;
}
