// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterSession.h"

#include <utility>

// Carries one run's results over to the next. Runs hand in their parts through the setters,
// settings() copies what is still held into the next run's settings, and source_changed() and
// vocabulary_changed() empty what no longer holds. Sentence names have to arrive before their
// texts, because sentences_made() drops the texts held so far.
void ClusterSession::set_tagger_folder(const QString &folder)
{
    if (folder != taggerFolder) {
        taggerFolder = folder;
        tagger.reset();
    }
}

std::shared_ptr<const PosTagger> ClusterSession::loaded_tagger()
{
    if (!tagger) {
        tagger = ClusterFiles::load_tagger(taggerFolder);
    }
    return tagger;
}

ClusterFiles::Settings ClusterSession::settings(const ClusterChoices &choices)
{
    // Fills the member `tagger`, which is copied into the settings further down; a failed load
    // throws before any settings are built.
    loaded_tagger();
    ClusterFiles::Settings settings;
    static_cast<ClusterChoices &>(settings) = choices;
    settings.sent_paths = sentences_;
    // Texts are handed over only along with the names they belong to.
    settings.sent_texts = sentences_ ? texts_ : std::nullopt;
    // A run's sentences stay in memory: ten million scratch files would take
    // tens of gigabytes of disk and minutes to remove.
    settings.scratch_files = false;
    settings.origins = sentences_ ? origins_ : std::nullopt;
    settings.vocabulary = vocabulary_;
    settings.tagger = tagger;
    if (choices.create_output && previewed && previewed->settings == choices.clustering_key()) {
        // The seed is reused even when no sentences are cached; the previewed clusters themselves
        // are not.
        settings.seed = previewed->result->kmeans.seed;
        // Of the same sentences: the ones cached are those it clustered.
        if (sentences_) {
            settings.previewed = previewed->result;
            settings.previewed_edits = previewed->edits;
        }
    }
    return settings;
}

void ClusterSession::source_changed()
{
    previewed.reset();
    // Ten million sentences' names and texts take a while to free.
    releaser.release(std::exchange(sentences_, std::nullopt));
    releaser.release(std::exchange(texts_, std::nullopt));
    origins_.reset();
    vocabulary_.reset();
}

void ClusterSession::vocabulary_changed()
{
    vocabulary_.reset();
}

void ClusterSession::sentences_made(const QStringList &files)
{
    releaser.release(std::exchange(sentences_, files));
    releaser.release(std::exchange(texts_, std::nullopt));
}

void ClusterSession::clustered(const ClusterFiles::Settings &settings, const ClusterData &result,
                               const SharedEditBasis &basis)
{
    // A run that writes its output leaves the last Preview as it was. A new Preview starts with no
    // edits.
    if (!settings.create_output) {
        previewed =
            Previewed{settings.clustering_key(), std::make_shared<ClusterData>(result), basis, {}};
    }
}

void ClusterSession::edited(const ClusterData &result, const QJsonArray &edits)
{
    if (previewed) {
        // A new object, so settings handed out earlier keep the clusters they were given.
        previewed->result = std::make_shared<ClusterData>(result);
        previewed->edits = edits;
    }
}

SharedEditBasis ClusterSession::previewed_basis(const ClusterFiles::Settings &settings) const
{
    // Compares pointers, not contents: settings made before a later edit or Preview no longer
    // match and get none.
    return previewed && settings.previewed == previewed->result ? previewed->basis : nullptr;
}
