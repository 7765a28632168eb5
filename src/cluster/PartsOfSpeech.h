// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <optional>

// The coarse tags whose words may make up a clustering vocabulary.
enum class CoarseTag { Adj, Adp, Conj, Noun, Pron, Adv, Verb };

// A set of those tags: the parts of speech a clustering run counts.
class PartsOfSpeech
{
public:
    // The seven tags in the order the clustering tab shows them.
    static constexpr std::array<CoarseTag, 7> kAll = {
        CoarseTag::Adj,  CoarseTag::Adp, CoarseTag::Conj, CoarseTag::Noun,
        CoarseTag::Pron, CoarseTag::Adv, CoarseTag::Verb};

    static PartsOfSpeech all();

    PartsOfSpeech &set(CoarseTag tag, bool on = true);
    bool has(CoarseTag tag) const;
    // Whether a word the tagger gave the coarse tag `name` ("NOUN", ".", ...) counts.
    bool counts(const QString &name) const;

    // The tagger's name of the tag: "ADJ", "ADP", "CONJ", "NOUN", "PRON", "ADV", "VERB".
    static QString nameOf(CoarseTag tag);
    // The tag of that name, when it is one of the seven.
    static std::optional<CoarseTag> tagNamed(const QString &name);

    bool operator==(const PartsOfSpeech &other) const { return bits == other.bits; }

private:
    static unsigned bit(CoarseTag tag) { return 1u << static_cast<unsigned>(tag); }
    unsigned bits = 0;
};
