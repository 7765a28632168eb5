// SPDX-License-Identifier: GPL-3.0-or-later
#include "PartsOfSpeech.h"

// Keeps the set as a bit mask in which a tag's enumerator value is its bit position: Noun is 1 <<
// 3 = 8, and the full set is 127. Names reach the mask through tagNamed, which inverts nameOf by
// walking kAll. A tag missing from kAll would be neither found by name nor included here.
PartsOfSpeech PartsOfSpeech::all()
{
    PartsOfSpeech every;
    for (const CoarseTag tag : kAll) {
        every.set(tag);
    }
    return every;
}

PartsOfSpeech &PartsOfSpeech::set(CoarseTag tag, bool on)
{
    bits = on ? bits | bit(tag) : bits & ~bit(tag);
    return *this;
}

bool PartsOfSpeech::has(CoarseTag tag) const
{
    return (bits & bit(tag)) != 0;
}

// A name outside the seven, such as "DET", yields no tag and so does not count, whatever the set
// holds.
bool PartsOfSpeech::counts(const QString &name) const
{
    const std::optional<CoarseTag> tag = tagNamed(name);
    return tag && has(*tag);
}

QString PartsOfSpeech::nameOf(CoarseTag tag)
{
    switch (tag) {
    case CoarseTag::Adj:
        return QStringLiteral("ADJ");
    case CoarseTag::Adp:
        return QStringLiteral("ADP");
    case CoarseTag::Conj:
        return QStringLiteral("CONJ");
    case CoarseTag::Noun:
        return QStringLiteral("NOUN");
    case CoarseTag::Pron:
        return QStringLiteral("PRON");
    case CoarseTag::Adv:
        return QStringLiteral("ADV");
    case CoarseTag::Verb:
        return QStringLiteral("VERB");
    }
    return QString();
}

std::optional<CoarseTag> PartsOfSpeech::tagNamed(const QString &name)
{
    for (const CoarseTag tag : kAll) {
        if (name == nameOf(tag)) {
            return tag;
        }
    }
    return std::nullopt;
}
