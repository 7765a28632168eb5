// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleNames.h"

#include <QCryptographicHash>

// Gives each article of a run a file name of its own and remembers it in two hashes, by name and
// by identifier. claim() shortens the cleaned name with fitted() and numbers it if it has an
// owner. adopt() only enters a name from an earlier run, so it must come before the claims that
// have to avoid that name.
QString ArticleNames::fitted(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kMaxNameBytes) {
        return name;
    }
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(8));
    // 230 bytes less the underscore and 8 hex digits leave 221 for the head.
    const int room = kMaxNameBytes - 1 - hash.size();
    // Whole characters only: a surrogate pair is never cut in two.
    QString head;
    int used = 0;
    for (int i = 0; i < name.size();) {
        const int width = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString character = name.mid(i, width);
        const int size = character.toUtf8().size();
        // The head may end short of the room: with 220 bytes used, a 2-byte character would make
        // 222, so it stops there.
        if (used + size > room) {
            break;
        }
        head += character;
        used += size;
        i += width;
    }
    return head + QLatin1Char('_') + hash;
}

ArticleNames::Claim ArticleNames::claim(const QString &id, const QString &clean)
{
    // Looked up by identifier alone, so `clean` plays no part in a repeated claim.
    const auto known = names.constFind(id);
    if (known != names.constEnd()) {
        return {*known, false, QString(), true};
    }
    const QString wanted = fitted(clean);
    Claim result{wanted, false, QString(), false};
    if (owners.contains(wanted)) {
        result.renamed = true;
        result.taken_by = owners.value(wanted);
        for (int n = 2;; ++n) {
            const QString candidate = wanted + QStringLiteral("_%1").arg(n);
            if (!owners.contains(candidate)) {
                result.name = candidate;
                break;
            }
        }
    }
    owners.insert(result.name, id);
    names.insert(id, result.name);
    return result;
}

void ArticleNames::adopt(const QString &id, const QString &name)
{
    owners.insert(name, id);
    names.insert(id, name);
}
