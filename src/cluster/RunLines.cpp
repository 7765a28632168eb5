// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunLines.h"

#include "ClusterFiles.h"
#include "DurationText.h"
#include "Fragments.h"
#include "NumberText.h"
#include "SearchProgress.h"

#include <algorithm>

namespace {

// "3,070" sentences clustered, and "; 472 fragments set aside" (empty when
// none was).
struct Clustered
{
    QString sentences;
    QString aside;
};

// The labels cover every sentence, those set aside included, so their number is taken off: 3,542
// labels with 472 set aside give "3,070". The second text brings its own "; " and can be appended
// to any line as it is.
Clustered clusteredOf(const ClusterData &data)
{
    const int setAside = Fragments::count(data.set_aside);
    return {NumberText::grouped(static_cast<qint64>(data.kmeans.labels.size()) - setAside),
            setAside > 0 ? QStringLiteral("; ") + Fragments::summary(data.set_aside) : QString()};
}

} // namespace

// Reports the silhouette of the final clusters. A standard error above 0 marks an estimate from a
// sample, and only then are the margin and the sample's size given.
QString RunLines::fit(const ClusterData &data)
{
    const numeric::SilhouetteEstimate &fit = data.final_silhouette;
    return fit.standard_error > 0
               ? QStringLiteral(
                     "Silhouette of these clusters: %1 \u00b1 %2 (a sample of %3 sentences)")
                     .arg(fit.mean, 0, 'f', 3)
                     .arg(2 * fit.standard_error, 0, 'f', 3)
                     .arg(NumberText::grouped(data.final_silhouette_rows))
               : QStringLiteral("Silhouette of these clusters: %1").arg(fit.mean, 0, 'f', 3);
}

// Gives an empty line when the run has no stability index.
QString RunLines::stability(const ClusterData &data)
{
    if (!data.stability_rand) {
        return {};
    }
    // Fewer rows than labels is not enough to speak of a sample, since the labels also count the
    // sentences set aside. The rows must have reached the sample's size too.
    const bool sampled = data.stability_rows >= ClusterFiles::kStabilitySample &&
                         data.stability_rows < static_cast<int>(data.kmeans.labels.size());
    // arg() fills the lowest marker left, wherever it stands in the text. The runs and the sample
    // therefore come first, and the index last, although %3 is the first marker in the sentence.
    return QStringLiteral("Stability: adjusted Rand index %3 between the final k-means and %1 "
                          "runs from other seeds%2")
        .arg(data.stability_runs)
        .arg(sampled ? QStringLiteral(" (on a sample of %1 sentences)")
                           .arg(NumberText::grouped(data.stability_rows))
                     : QString())
        .arg(*data.stability_rand, 0, 'f', 2);
}

// Changes the first letter alone, so names and numbers further on keep their form. An empty line
// has no first letter to read and is returned as it is.
QString RunLines::lowered(const QString &line)
{
    return line.isEmpty() ? line : line.at(0).toLower() + line.mid(1);
}

QString RunLines::one_cluster()
{
    return QStringLiteral("with k = 1 every sentence is in it");
}

// Puts together the line for a finished clustering. The columns of the centres are the words
// clustered, or the dimensions when `dimensions` is set; `terms` is used only in that second case.
QString RunLines::result(const ClusterData &data, int terms, bool dimensions)
{
    // Counts as English text has them: "3,592 sentences, 2,104 words".
    const auto [sentences, aside] = clusteredOf(data);
    const QString columns = NumberText::grouped(static_cast<qint64>(data.kmeans.centers.cols()));
    QString counts = dimensions ? QStringLiteral("%1 sentences, %2 terms in %3 dimensions")
                                      .arg(sentences, NumberText::grouped(terms), columns)
                                : QStringLiteral("%1 sentences, %2 words").arg(sentences, columns);
    counts += aside;
    const auto k = static_cast<int>(data.centers2D.rows());
    // With a score the line gives k, the score and, if the search has one, the reason for that k.
    // Without a score, a single cluster gets the explanation from one_cluster(), and any other k
    // leaves just the counts.
    if (data.silhouette) {
        const QString why = SearchProgress::choice_reason(data.search, k);
        return QStringLiteral("k = %1 (silhouette %2%3), %4")
            .arg(k)
            .arg(*data.silhouette, 0, 'f', 3)
            .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why)
            .arg(counts);
    }
    if (k == 1) {
        return QStringLiteral("One cluster: %1. %2").arg(one_cluster(), counts);
    }
    return counts;
}

QString RunLines::writing(int done, int total)
{
    // Here and in the other lines that pass several texts to one arg() call, all markers are
    // filled in a single pass, so a "%1" inside a folder's name is not taken for a marker.
    return QStringLiteral("Writing the cluster folders: %1 of %2 sentences")
        .arg(NumberText::grouped(done), NumberText::grouped(total));
}

QString RunLines::stopped_writing(int done, int total, const QString &folder)
{
    return QStringLiteral("Stopped while writing the cluster folders: %1 of %2 sentences are in "
                          "%3, without the report. Create Clusters writes them again.")
        .arg(NumberText::grouped(done), NumberText::grouped(total), folder);
}

QString RunLines::stopped_search(int k, int best_k, double best_score)
{
    // A best k of 0 or less stands for a search in which nothing was scored yet, so there is no k
    // to suggest.
    if (best_k <= 0) {
        return QStringLiteral("Search stopped at k = %1 before any k scored.").arg(k);
    }
    return QStringLiteral("Search stopped at k = %1: best k = %2 (%3). Press Preview to cluster "
                          "with it.")
        .arg(k)
        .arg(best_k)
        .arg(best_score, 0, 'f', 3);
}

QString RunLines::failure(const QString &message)
{
    QString reason = message.trimmed();
    // The sentence below sets its own full stop, so one at the end of the message is dropped: "No
    // words left. " becomes "No words left" and does not end in two. Only one is removed.
    if (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    return QStringLiteral("The clustering ended with an error: %1. ").arg(reason);
}

QString RunLines::created(int clusters, int sentences, const QString &setAside,
                          const QString &folder)
{
    // An empty `setAside` leaves out the whole bracket, together with the space before it.
    return QStringLiteral("Wrote %1 cluster folders with %2 sentences and the report to %3%4.")
        .arg(NumberText::grouped(clusters), NumberText::grouped(sentences), folder,
             !setAside.isEmpty() ? QStringLiteral(" (%1, listed in sentences.csv)").arg(setAside)
                                 : QString());
}

// Takes k from the rows of the centres, which are also there for a report opened again, where the
// centres have no columns.
QString RunLines::clustered(const ClusterData &data)
{
    const auto [sentences, aside] = clusteredOf(data);
    if (data.kmeans.centers.rows() == 1) {
        return QStringLiteral("clustered %1 sentences into one cluster: %2%3")
            .arg(sentences, one_cluster(), aside);
    }
    return QStringLiteral("clustered %1 sentences into %2 clusters%3")
        .arg(sentences)
        .arg(data.kmeans.centers.rows())
        .arg(aside);
}

QString RunLines::read_documents(int done, int total)
{
    return QStringLiteral("read %1 of %2 documents").arg(done).arg(total);
}

QString RunLines::read_sentence_files(int done, int total)
{
    return QStringLiteral("read %1 of %2 sentence files")
        .arg(NumberText::grouped(done), NumberText::grouped(total));
}

QString RunLines::wrote_sentence_files(int done, int total)
{
    return QStringLiteral("wrote %1 of %2 sentence files")
        .arg(NumberText::grouped(done), NumberText::grouped(total));
}

QString RunLines::clusters(int k)
{
    return QStringLiteral("clusters: %1").arg(k);
}

// Empty when the search gives no reason for this k, so a caller has to expect no line at all.
QString RunLines::proposed(const ClusterData &data)
{
    const auto k = static_cast<int>(data.kmeans.centers.rows());
    const QString why = SearchProgress::choice_reason(data.search, k);
    return why.isEmpty() ? QString() : QStringLiteral("proposed k = %1: %2").arg(k).arg(why);
}

QString RunLines::wrote_report(const QString &folder, bool withFolders)
{
    return withFolders
               ? QStringLiteral("wrote the cluster folders and their report into %1").arg(folder)
               : QStringLiteral("wrote the report into %1").arg(folder);
}

// Without a reason the line offers general advice on the settings instead. Both forms end in a
// space, as failure() does, so that another sentence can be joined on directly.
QString RunLines::no_clusters(const QString &reason)
{
    return reason.isEmpty()
               ? QStringLiteral("The current settings could not produce clusters. Try increasing "
                                "the max features or decreasing the min frequency. ")
               : QStringLiteral("The current settings could not produce clusters: %1. ")
                     .arg(reason);
}

// Returns the heading and the list apart. The heading counts every file while the list stops at 20
// names: 23 files give 20 lines and "... and 3 more".
std::pair<QString, QString> RunLines::skipped(const QStringList &files)
{
    constexpr int kShown = 20;
    QStringList lines = files.mid(0, kShown);
    if (files.size() > kShown) {
        lines << QStringLiteral("... and %1 more").arg(files.size() - kShown);
    }
    return {files.size() == 1 ? QStringLiteral("1 source file was skipped: ")
                              : QStringLiteral("%1 source files were skipped: ").arg(files.size()),
            lines.join(QLatin1Char('\n'))};
}

// Both durations come from the same forecast, one for the full range and one for the bound offered
// in its place, so the two can be compared.
QString RunLines::search_too_long(int sentences, int largest_k, int within,
                                  const SearchForecast &forecast)
{
    return QStringLiteral("Trying every k up to %1 on %2 sentences would take about %3 (a rough "
                          "forecast). Search up to k = %4 instead (about %5)? Max k sets the "
                          "bound.")
        .arg(NumberText::grouped(largest_k), NumberText::grouped(sentences),
             DurationText::of(forecast.of(largest_k)), NumberText::grouped(within),
             DurationText::of(forecast.of(within)));
}

QString RunLines::opened(const ClusterData &data, const QString &folder)
{
    const auto [sentences, aside] = clusteredOf(data);
    // The last call passes two texts and so fills %3 and %4 together, after the folder and k have
    // taken the first two.
    return QStringLiteral("The report in %1: k = %2, %3 sentences%4")
        .arg(folder)
        .arg(data.clusters.size())
        .arg(sentences, aside);
}

// Takes k from the list of clusters. The wording has three forms: none, one and several changes.
QString RunLines::edited(const ClusterData &data, int changes)
{
    const auto [sentences, aside] = clusteredOf(data);
    const QString what = changes == 0 ? QStringLiteral("The clusters as they were made")
                         : changes == 1
                             ? QStringLiteral("The clusters as edited (1 change)")
                             : QStringLiteral("The clusters as edited (%1 changes)").arg(changes);
    // `what` has its own number filled in before it is put in here, so no marker of its own is
    // left to take k's place.
    return QStringLiteral("%1: k = %2, %3 sentences%4")
        .arg(what)
        .arg(data.clusters.size())
        .arg(sentences, aside);
}

QString RunLines::opening(const QString &folder)
{
    return QStringLiteral("Opening the report in %1\u2026").arg(folder);
}

QString RunLines::opening_stopped()
{
    return QStringLiteral("Opening the report was stopped.");
}

// `label` counts from 0, so label 2 is "Cluster 3". RunComparison::order() builds its categories
// from this title, so a change of wording here changes those too.
QString RunLines::cluster_title(int label, const QString &name)
{
    const QString number = QStringLiteral("Cluster %1").arg(label + 1);
    return name.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(number, name);
}
