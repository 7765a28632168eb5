// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundRelease.h"
#include "ClusterFiles.h"
#include "PartsOfSpeech.h"
#include "PosTagger.h"
#include "SentencePlace.h"
#include "Weighting.h"
#include "WordCounter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// What the clustering tab keeps from run to run, without widgets: the tagger
// (loaded once), the sentences of the last run that made them (their names
// and texts, in memory) with their origins, their vocabulary, and the
// clusters of the last Preview. It knows when each is no longer true
// (another source folder drops all; another choice of words drops the
// vocabulary; the weighting drops nothing) and turns the tab's choices into
// an engine's settings, handing over whatever is still true.
class ClusterSession
{
public:
    // Where the tagger is loaded from; the resource folder's model when empty.
    void set_tagger_folder(const QString &folder);

    // The engine's settings for `choices`: the cached sentences and
    // vocabulary handed over, and for Create Clusters with the settings of
    // the last Preview, that Preview's clusters (and seed), so it writes
    // exactly the clusters previewed without making them again. Loads the
    // tagger on first use (throws when it cannot).
    ClusterFiles::Settings settings(const ClusterChoices &choices);

    // The tagger, loaded on first use (throws when it cannot be).
    std::shared_ptr<const PosTagger> loaded_tagger();

    // Another source folder: nothing cached is true any more.
    void source_changed();
    // Other parts of speech or vocabulary limits: the sentences stay.
    void vocabulary_changed();

    // What a run sends, as it sends it.
    void sentences_made(const QStringList &files);
    void texts_made(const QStringList &texts) { releaser.release(std::exchange(texts_, texts)); }
    void origins_made(const SentenceOrigins &origins) { origins_ = origins; }
    // The words as counted, before the vocabulary's limits.
    void vocabulary_made(const WordCounter &words) { vocabulary_ = words; }
    // A run's result: a Preview's clusters (and what they were made of) are
    // kept for Create Clusters.
    void clustered(const ClusterFiles::Settings &settings, const ClusterData &result,
                   const SharedEditBasis &basis = nullptr);
    // The Preview's clusters as edited since, and the edits' records:
    // Create Clusters writes these.
    void edited(const ClusterData &result, const QJsonArray &edits);
    // What the previewed clusters a run of `settings` writes were made of;
    // none when it writes no previewed clusters.
    SharedEditBasis previewed_basis(const ClusterFiles::Settings &settings) const;

    const std::optional<QStringList> &sentences() const { return sentences_; }
    const std::optional<WordCounter> &vocabulary() const { return vocabulary_; }

private:
    QString taggerFolder;
    std::shared_ptr<const PosTagger> tagger;
    std::optional<QStringList> sentences_;
    // Their texts, which the next run takes instead of the files.
    std::optional<QStringList> texts_;
    std::optional<SentenceOrigins> origins_;
    std::optional<WordCounter> vocabulary_;
    // The clusters of the last Preview and the settings it ran with.
    struct Previewed
    {
        QString settings;
        std::shared_ptr<const ClusterData> result;
        SharedEditBasis basis;
        QJsonArray edits;
    };
    std::optional<Previewed> previewed;
    // Frees the sentences this session lets go of; destroyed first, it
    // waits for them before the rest of the session goes.
    BackgroundRelease releaser;
};
