// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SentenceSplitter.h"
#include "TaggerModel.h"
#include "Tokenizer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The English sentence splitter and part-of-speech tagger of the clustering
// engine. Sentences are decoded with Viterbi over the whole sentence: the tag
// sequence that maximises the product of P(tag | previous tag) and
// (count(token, tag) + 1), starting after a sentence end. Every token gets a
// fine (Penn-style) and a coarse tag: VERB, NOUN, PRON, ADJ, ADV, ADP, CONJ,
// DET, NUM, PRT, X or ".".
//
// After loading, every member is safe to call from several threads at once.
class PosTagger
{
public:
    using Tag = TaggerModel::Tag;

    struct Token
    {
        QString text;
        Tag tag;
        QString coarse;
    };

    struct Sentence
    {
        QString text; // as it stands in the document, surrounding white space trimmed
        std::vector<Token> tokens;
        int begin = 0; // UTF-16 offsets of the text in the document
        int end = 0;
    };

    // Loads the model folder; throws std::runtime_error naming the folder.
    static PosTagger load(const QString &folder);
    explicit PosTagger(TaggerModel model);

    // The text's sentences, tagged; tagging ends early, with the sentences
    // done so far, once `goOn` (asked before each sentence) says no.
    std::vector<Sentence> sentences(const QString &text,
                                    const std::function<bool()> &goOn = {}) const;
    // The same, each sentence handed to `visit` as it is tagged and then let
    // go: a long document's tokens are never held all at once.
    void each_sentence(const QString &text, const std::function<bool()> &goOn,
                       const std::function<void(Sentence &)> &visit) const;
    // The sentences' places without tagging them.
    std::vector<SentenceSplitter::Span> split(const QString &text) const
    {
        return splitter.split(text);
    }
    // The tagged tokens of a text on its own, sentence after sentence.
    std::vector<Token> tag_text(const QString &text) const;

    std::vector<Tag> tag_tokens(const QStringList &tokens) const;
    std::vector<Tag> tag_tokens_greedy(const QStringList &tokens) const;
    QStringList coarse_tags(const QStringList &tokens, const std::vector<Tag> &tags) const;

    // The lexicon entry that scores a token: the form itself, the form with a
    // lower-case first letter, or its unknown-word class. Never null.
    const TaggerModel::Entry *entry_of(const QString &token) const;
    // The key of the unknown-word class of a token ("*NUM*", "-cap-", ...).
    static QString unknown_class(const QString &token);

    const TaggerModel &model() const { return statistics; }
    const Tokenizer &tokenizer() const { return words; }

private:
    std::vector<Token> tagged(const QStringList &tokens) const;
    float logTransition(Tag previous, Tag next) const
    {
        return logTransitions[previous * tagCount + next];
    }

    TaggerModel statistics;
    SentenceSplitter splitter;
    Tokenizer words;
    size_t tagCount;
    std::vector<float> logTransitions;
    Tag verbBaseTag;
};
