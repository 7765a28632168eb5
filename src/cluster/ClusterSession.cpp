// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterSession.h"

#include "Weightings.h"

#include <QDir>

#include <utility>

namespace {

// What decides a run's clusters besides its seed, as one text.
QString clusteringSettings(const ClusterFiles::Settings &settings)
{
    QStringList parts{settings.source_folder_path,
                      Weightings::name(settings.weighting),
                      QString::number(settings.dims),
                      QString::number(settings.no_of_features),
                      QString::number(settings.min_freq),
                      settings.auto_custer_size
                          ? QStringLiteral("auto %1").arg(settings.silhouette_sample)
                          : QString::number(settings.no_of_clusters),
                      settings.include_fragments ? QStringLiteral("fragments") : QString(),
                      settings.max_k ? QString::number(*settings.max_k) : QString(),
                      QString::number(settings.stability_runs)};
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        parts << (settings.parts_of_speech.has(tag) ? PartsOfSpeech::nameOf(tag) : QString());
    }
    return parts.join(QChar(0));
}

} // namespace

void ClusterSession::set_tagger_folder(const QString &folder)
{
    if (folder != taggerFolder) {
        taggerFolder = folder;
        tagger.reset();
    }
}

ClusterFiles::Settings ClusterSession::settings(const Choices &choices)
{
    if (!tagger) {
        tagger = ClusterFiles::load_tagger(taggerFolder);
    }
    ClusterFiles::Settings settings;
    settings.source_folder_path = choices.source;
    settings.sent_paths = sentences_;
    settings.origins = sentences_ ? origins_ : std::nullopt;
    settings.vocabulary = vocabulary_;
    settings.target_folder_path = choices.target;
    settings.parts_of_speech = choices.parts_of_speech;
    settings.no_of_clusters = choices.k;
    settings.auto_custer_size = choices.auto_k;
    settings.no_of_features = choices.max_features;
    settings.min_freq = choices.min_freq;
    settings.max_k = choices.max_k;
    settings.weighting = choices.weighting;
    settings.dims = choices.dims;
    settings.silhouette_sample = choices.silhouette_sample;
    settings.stability_runs = choices.stability_runs;
    settings.include_fragments = choices.include_fragments;
    settings.create_output = choices.create_output;
    settings.tagger = tagger;
    if (choices.create_output && previewed && previewed->settings == clusteringSettings(settings)) {
        settings.seed = previewed->result->kmeans.seed;
        // Of the same sentences: the ones cached are those it clustered.
        if (sentences_) {
            settings.previewed = previewed->result;
        }
    }
    return settings;
}

void ClusterSession::source_changed()
{
    previewed.reset();
    sentences_.reset();
    origins_.reset();
    releaser.release(std::exchange(cacheFolder, nullptr));
    vocabulary_.reset();
}

void ClusterSession::run_folder(const SentenceFolderHold &folder)
{
    releaser.release(std::exchange(runFolder, folder));
}

void ClusterSession::run_ended()
{
    releaser.release(std::exchange(runFolder, nullptr));
}

void ClusterSession::vocabulary_changed()
{
    vocabulary_.reset();
}

void ClusterSession::sentences_made(const QStringList &files)
{
    sentences_ = files;
    releaser.release(std::exchange(cacheFolder, runFolder));
}

void ClusterSession::clustered(const ClusterFiles::Settings &settings, const ClusterData &result)
{
    if (!settings.create_output) {
        previewed = Previewed{clusteringSettings(settings), std::make_shared<ClusterData>(result)};
    }
}

void ClusterSession::discard_folders() const
{
    for (const SentenceFolderHold &folder : {runFolder, cacheFolder}) {
        if (folder) {
            QDir(folder->path()).removeRecursively();
        }
    }
}
