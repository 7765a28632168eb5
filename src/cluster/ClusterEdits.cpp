// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterEdits.h"

#include "ClusterProfile.h"
#include "ClusterStability.h"
#include "ClusteredRows.h"
#include "Fail.h"
#include "KMeans.h"
#include "KSearch.h"
#include "Silhouette.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Renames, merges and splits the clusters of a finished run without clustering all the sentences
// again. An edit works on a copy of the data and returns it with a JSON record of what was done.
// Merging and splitting first bring labels, centres, names and the silhouettes' distance sums to
// the new number of clusters, then call describe, which derives the rest from them. The number of
// clusters is read from the rows of the centres, so these must be resized before describe runs.
// Labels count from 0 inside, from 1 in messages and records.
int clusterCount(const ClusterData &data)
{
    return static_cast<int>(data.kmeans.centers.rows());
}

// Refuses a label outside 0 .. k-1, which also keeps out -1, the mark of sentences set aside. With
// five clusters, label 5 is reported as cluster 6 of 1 to 5.
void checkLabel(const ClusterData &data, int label)
{
    if (label < 0 || label >= clusterCount(data)) {
        fail(QStringLiteral("There is no cluster %1: the clusters are 1 to %2")
                 .arg(label + 1)
                 .arg(clusterCount(data)));
    }
}

// Whether each sentence took part in the k-means.
std::vector<char> takingPart(const EditBasis &basis, size_t count)
{
    // An empty `clustered` means that every sentence took part, so the flags start at 1; otherwise
    // they start at 0 and only the listed rows are raised.
    std::vector<char> part(count, basis.clustered.empty() ? 1 : 0);
    for (const int row : basis.clustered) {
        part.at(static_cast<size_t>(row)) = 1;
    }
    return part;
}

// The mean of `rows` at the places `members` lists, in their space and on
// the plot.
struct Means
{
    Eigen::RowVectorXd space;
    Eigen::RowVector2d plot;
};
Means meanOf(const EditBasis &basis, const ClusterData &data, const std::vector<int> &members)
{
    const numeric::Rows rows = basis.rows.view();
    Means means{Eigen::RowVectorXd::Zero(rows.cols()), Eigen::RowVector2d::Zero()};
    for (const int row : members) {
        rows.each(row, [&means](Eigen::Index col, double value) { means.space[col] += value; });
        means.plot += data.data2D.row(row);
    }
    // With no members both means stay zero instead of being divided by zero.
    if (!members.empty()) {
        means.space /= static_cast<double>(members.size());
        means.plot /= static_cast<double>(members.size());
    }
    return means;
}

// The sentences of `label` that took part in the k-means, rising.
std::vector<int> takingMembers(const ClusterData &data, const std::vector<char> &part, int label)
{
    std::vector<int> found;
    for (size_t i = 0; i < data.kmeans.labels.size(); ++i) {
        if (data.kmeans.labels[i] == label && part[i]) {
            found.push_back(static_cast<int>(i));
        }
    }
    return found;
}

// The sums of the scored sentences' distances to each other by cluster,
// from which a changed labelling is scored again: those of `data` once an
// edit made them, else taken now (a few hundred million distances at most).
numeric::DenseRows sumsOf(const ClusterData &data, const EditBasis &basis)
{
    const int k = clusterCount(data);
    // Sums are reused only when they have a column for each current cluster and a row for each
    // scored sentence; sums of another shape belong to another labelling.
    if (data.silhouette_sums.cols() == k &&
        data.silhouette_sums.rows() == static_cast<Eigen::Index>(data.silhouette_rows.size())) {
        return data.silhouette_sums;
    }
    // Nothing was scored: the empty matrix has no columns, so the callers' comparison with k fails
    // and they leave the sums out.
    if (data.silhouette_rows.empty()) {
        return {};
    }
    std::vector<int> labels;
    labels.reserve(data.silhouette_rows.size());
    for (const int row : data.silhouette_rows) {
        labels.push_back(data.kmeans.labels[static_cast<size_t>(row)]);
    }
    const numeric::HeldRows scored =
        numeric::HeldRows::chosen(basis.rows.view(), data.silhouette_rows);
    const numeric::Rows rows = scored.view();
    return numeric::distance_sums(rows, rows, labels, k);
}

QJsonArray numbers(const std::vector<int> &labels)
{
    QJsonArray listed;
    for (const int label : labels) {
        listed.append(label + 1);
    }
    return listed;
}

} // namespace

// Changes only the name, so nothing is described again and the basis is not needed. A name of
// blanks alone becomes empty, which is how an unnamed cluster is kept.
ClusterEdits::Edited ClusterEdits::renamed(const ClusterData &data, int label, const QString &name)
{
    checkLabel(data, label);
    Edited edited{data, {}};
    edited.data.clusters.at(static_cast<size_t>(label)).name = name.trimmed();
    edited.edit = QJsonObject{{QStringLiteral("edit"), QStringLiteral("name")},
                              {QStringLiteral("cluster"), label + 1},
                              {QStringLiteral("name"), name.trimmed()}};
    return edited;
}

// Does the work as a merge of a single group, then flattens the record: the lists of groups and
// targets have one entry each, which become the plain "clusters" and "into" values.
ClusterEdits::Edited ClusterEdits::merged(const ClusterData &data, const EditBasis &basis,
                                          std::vector<int> labels)
{
    Edited edited = merged_groups(data, basis, {std::move(labels)});
    // One group: its clusters and the one they went into.
    const QJsonArray groups = edited.edit.value(QStringLiteral("groups")).toArray();
    edited.edit = QJsonObject{
        {QStringLiteral("edit"), QStringLiteral("merge")},
        {QStringLiteral("clusters"), groups.at(0)},
        {QStringLiteral("into"), edited.edit.value(QStringLiteral("into")).toArray().at(0)}};
    return edited;
}

// Merges several groups in one step, all given in the numbering of `data`, so no group has to
// allow for the renumbering that another causes. The groups must not overlap. Centres are taken
// anew from the sentences, and the distance sums are added up instead of being measured again.
ClusterEdits::Edited ClusterEdits::merged_groups(const ClusterData &data, const EditBasis &basis,
                                                 std::vector<std::vector<int>> groups)
{
    const int k = clusterCount(data);
    std::vector<int> groupOf(static_cast<size_t>(k), -1);
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<int> &labels = groups[g];
        // Sorting puts a group's lowest label at the front, which the renumbering relies on.
        // Repeats go before the count, so {2, 2} is one cluster and is refused.
        std::sort(labels.begin(), labels.end());
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        if (labels.size() < 2) {
            fail(QStringLiteral("Choose two or more clusters to merge"));
        }
        for (const int label : labels) {
            checkLabel(data, label);
            if (groupOf[static_cast<size_t>(label)] >= 0) {
                fail(QStringLiteral("Cluster %1 cannot go into two merges").arg(label + 1));
            }
            groupOf[static_cast<size_t>(label)] = static_cast<int>(g);
        }
    }
    // Each old label's new one: a group goes into its lowest, the others
    // close up.
    std::vector<int> renumbered(static_cast<size_t>(k));
    int next = 0;
    // Going up through the labels, a group's lowest has its new number before the others look it
    // up. With k = 5 and the group {1, 3}, labels 0 to 4 become 0, 1, 2, 1, 3 and merged_k is 4.
    for (int c = 0; c < k; ++c) {
        const int g = groupOf[static_cast<size_t>(c)];
        const bool gone = g >= 0 && groups[static_cast<size_t>(g)].front() != c;
        renumbered[static_cast<size_t>(c)] =
            gone ? renumbered[static_cast<size_t>(groups[static_cast<size_t>(g)].front())] : next++;
    }
    const int merged_k = next;

    Edited edited{data, {}};
    ClusterData &result = edited.data;
    // Sentences set aside keep their -1, which has no place in `renumbered`.
    for (int &label : result.kmeans.labels) {
        if (label >= 0) {
            label = renumbered[static_cast<size_t>(label)];
        }
    }
    // These resizes do not keep the old rows. Clusters outside the groups are copied back from
    // `data` just below; the merged ones are filled in the loop over the groups.
    result.kmeans.centers.resize(merged_k, data.kmeans.centers.cols());
    result.centers2D.resize(merged_k, 2);
    result.clusters.assign(static_cast<size_t>(merged_k), ClusterData::Cluster());
    for (int c = 0; c < k; ++c) {
        if (groupOf[static_cast<size_t>(c)] < 0) {
            const int to = renumbered[static_cast<size_t>(c)];
            result.kmeans.centers.row(to) = data.kmeans.centers.row(c);
            result.centers2D.row(to) = data.centers2D.row(c);
            result.clusters[static_cast<size_t>(to)] = data.clusters[static_cast<size_t>(c)];
        }
    }
    const std::vector<char> part = takingPart(basis, result.kmeans.labels.size());
    std::vector<int> targets;
    QJsonArray listed;
    QJsonArray into;
    for (const std::vector<int> &labels : groups) {
        const int target = renumbered[static_cast<size_t>(labels.front())];
        // `result` already has the new labels, so this gathers the members of the whole group.
        // Only sentences that took part in the k-means count towards the centre; ones that joined
        // a cluster later do not move it.
        const Means means = meanOf(basis, result, takingMembers(result, part, target));
        QStringList names;
        // The group's labels are old ones, so names are read from `data`. Unnamed clusters are
        // skipped: "A", none and "B" give "A + B".
        for (const int label : labels) {
            if (const QString &name = data.clusters[static_cast<size_t>(label)].name;
                !name.isEmpty()) {
                names << name;
            }
        }
        result.kmeans.centers.row(target) = means.space;
        result.centers2D.row(target) = means.plot;
        result.clusters[static_cast<size_t>(target)].name = names.join(QStringLiteral(" + "));
        targets.push_back(target);
        listed.append(numbers(labels));
        into.append(target + 1);
    }
    // The sums by cluster close up as the labels do.
    if (const numeric::DenseRows before = sumsOf(data, basis); before.cols() == k) {
        numeric::DenseRows sums = numeric::DenseRows::Zero(before.rows(), merged_k);
        for (int c = 0; c < k; ++c) {
            sums.col(renumbered[static_cast<size_t>(c)]) += before.col(c);
        }
        result.silhouette_sums = std::move(sums);
    }
    describe(result, basis, targets);
    edited.edit = QJsonObject{{QStringLiteral("edit"), QStringLiteral("merge")},
                              {QStringLiteral("groups"), listed},
                              {QStringLiteral("into"), into}};
    return edited;
}

// Runs a k-means over the cluster's own sentences alone. The first part keeps the old label and
// the others are added after the last one, so no other cluster changes its number. Zero parts asks
// for a search for the number; a stop request ends the edit with an exception, and `data` is left
// as it was.
ClusterEdits::Edited ClusterEdits::split(const ClusterData &data, const EditBasis &basis, int label,
                                         const SplitOptions &options)
{
    checkLabel(data, label);
    const std::vector<char> part = takingPart(basis, data.kmeans.labels.size());
    const std::vector<int> members = takingMembers(data, part, label);
    if (members.size() < 2) {
        fail(QStringLiteral("Cluster %1 has too few sentences to split").arg(label + 1));
    }
    // Row m of the chosen rows is sentence members[m], which is how the k-means labels are led
    // back to the sentences below.
    const numeric::HeldRows held = numeric::HeldRows::chosen(basis.rows.view(), members);
    const numeric::Rows rows = held.view();
    // A silhouette needs fewer clusters than sentences, so the search goes no higher than one less
    // than the members. A number asked for outright may equal them: five parts of three sentences
    // become three.
    const int largest = std::min(options.largest_k, static_cast<int>(members.size()) - 1);
    int parts = std::min(options.parts, static_cast<int>(members.size()));
    if (options.parts == 1 || options.parts < 0) {
        fail(QStringLiteral("A cluster is split in two parts or more"));
    }
    // With two members `largest` is 1 and there is nothing to search; `parts` stays 0 and is
    // raised to 2 below.
    if (parts == 0 && largest >= 2) {
        numeric::KSearch::Options search;
        search.whole_numbers = basis.whole_numbers;
        search.sample_above = basis.search_sample;
        search.fit_above = basis.search_fit;
        const std::optional<numeric::KSearch::Result> found = numeric::KSearch::run(
            rows, largest, search, [](int, int, int, double) {},
            [&options] { return options.stop && options.stop(); });
        // A search that was stopped may come back without a full answer, so the stop is raised
        // here before the result is used as the number of parts.
        numeric::throw_if_stopped(options.stop);
        parts = found ? (basis.proposes_knee ? numeric::KSearch::knee(found->curve) : found->best_k)
                      : 0;
    }
    parts = std::max(parts, 2);
    numeric::KMeansOptions kmeansOptions;
    kmeansOptions.stop = options.stop;
    const numeric::KMeansResult made = numeric::kmeans(rows, parts, options.seed, kmeansOptions);

    const int k = clusterCount(data);
    // Splitting label 2 of five clusters in three gives the labels 2, 5 and 6, and split_k is 7.
    const auto newLabel = [label, k](int piece) { return piece == 0 ? label : k + piece - 1; };
    Edited edited{data, {}};
    ClusterData &result = edited.data;
    const int split_k = k + parts - 1;
    // The rows of the other clusters must survive, hence the conservative resize; the added rows
    // hold no values until the loop over the pieces writes them.
    result.kmeans.centers.conservativeResize(split_k, Eigen::NoChange);
    result.centers2D.conservativeResize(split_k, Eigen::NoChange);
    std::vector<std::vector<int>> pieces(static_cast<size_t>(parts));
    for (size_t m = 0; m < members.size(); ++m) {
        const int piece = made.labels[m];
        result.kmeans.labels[static_cast<size_t>(members[m])] = newLabel(piece);
        pieces[static_cast<size_t>(piece)].push_back(members[m]);
    }
    // A sentence that took no part but joined the cluster through a
    // neighbour joins that neighbour's part.
    if (!basis.clustered.empty() && result.set_aside.empty()) {
        std::vector<int> partLabels;
        for (const int row : basis.clustered) {
            partLabels.push_back(result.kmeans.labels[static_cast<size_t>(row)]);
        }
        // Neighbours are looked for among all clustered sentences, not only those of the split
        // cluster, so the one found may lie in another cluster.
        const std::vector<int> attached = ClusteredRows::attached(
            partLabels, basis.clustered, result.kmeans.labels.size(), basis.places, split_k);
        for (size_t i = 0; i < attached.size(); ++i) {
            // Only sentences that were in the split cluster and did not take part are moved. If
            // the neighbour is in none of the parts, the sentence stays with the first part, so an
            // edit never sends it to a cluster that was not split.
            if (!part[i] && data.kmeans.labels[i] == label) {
                const int joined = attached[i];
                result.kmeans.labels[i] = joined == label || joined >= k ? joined : label;
            }
        }
    }
    std::vector<int> changed;
    for (int piece = 0; piece < parts; ++piece) {
        const int to = newLabel(piece);
        changed.push_back(to);
        result.kmeans.centers.row(to) = made.centers.row(piece);
        // The k-means ran in the sentences' own space and gives no centre on the plot, so that one
        // is the mean of the part's plotted points.
        result.centers2D.row(to) = meanOf(basis, result, pieces[static_cast<size_t>(piece)]).plot;
    }
    const QString name = data.clusters[static_cast<size_t>(label)].name;
    result.clusters.resize(static_cast<size_t>(split_k));
    for (int piece = 0; piece < parts; ++piece) {
        ClusterData::Cluster &cluster = result.clusters[static_cast<size_t>(newLabel(piece))];
        // Starting from a fresh value drops the old cluster's figures, which do not hold for its
        // parts. Only the name goes on, numbered: "Methods" becomes "Methods 1" and "Methods 2".
        cluster = ClusterData::Cluster();
        cluster.name =
            name.isEmpty() ? QString() : QStringLiteral("%1 %2").arg(name).arg(piece + 1);
    }
    // The scored sentences' sums to the parts, in place of the cluster's.
    result.silhouette_sums = sumsOf(data, basis);
    // Only the split cluster's column changes, so distances are taken from the scored sentences to
    // that cluster's scored members and no others.
    if (result.silhouette_sums.cols() == k) {
        std::vector<int> scoredMembers;
        std::vector<int> pieceOf;
        for (const int row : result.silhouette_rows) {
            if (data.kmeans.labels[static_cast<size_t>(row)] == label) {
                scoredMembers.push_back(row);
                const int now = result.kmeans.labels[static_cast<size_t>(row)];
                // The reverse of newLabel: with k = 5, label 6 is piece 2.
                pieceOf.push_back(now == label ? 0 : now - k + 1);
            }
        }
        const numeric::HeldRows scored =
            numeric::HeldRows::chosen(basis.rows.view(), result.silhouette_rows);
        const numeric::HeldRows toMembers =
            numeric::HeldRows::chosen(basis.rows.view(), scoredMembers);
        const numeric::DenseRows sums =
            numeric::distance_sums(scored.view(), toMembers.view(), pieceOf, parts);
        // The other clusters' columns are kept. The old column is overwritten by the first part's
        // sums, and the added columns take the remaining parts.
        result.silhouette_sums.conservativeResize(Eigen::NoChange, split_k);
        for (int piece = 0; piece < parts; ++piece) {
            result.silhouette_sums.col(newLabel(piece)) = sums.col(piece);
        }
    }
    describe(result, basis, changed);
    std::sort(changed.begin(), changed.end());
    // The seed is written as text because a JSON number read as a double is exact only up to 2^53.
    edited.edit = QJsonObject{{QStringLiteral("edit"), QStringLiteral("split")},
                              {QStringLiteral("cluster"), label + 1},
                              {QStringLiteral("into"), numbers(changed)},
                              {QStringLiteral("seed"), QString::number(options.seed)}};
    return edited;
}

// Brings everything derived from the labels up to date. Labels, centres and the list of clusters
// must already agree on k. Keywords, representatives and sizes are redone for all clusters;
// stability only for those in `changed`, since the others still hold the same sentences.
void ClusterEdits::describe(ClusterData &data, const EditBasis &basis,
                            const std::vector<int> &changed)
{
    const std::vector<int> &labels = data.kmeans.labels;
    const int k = clusterCount(data);
    const std::vector<QStringList> words = ClusterProfile::keywords(
        basis.counts, labels, k, basis.words, ClusterProfile::kKeywords, basis.tagged);
    const std::vector<std::vector<int>> nearest = ClusterProfile::representatives(
        basis.rows.view(), labels, data.kmeans.centers, ClusterProfile::kRepresentatives,
        basis.texts, basis.clustered);
    for (ClusterData::Cluster &cluster : data.clusters) {
        cluster.size = 0;
    }
    // Sizes count every sentence with a label, also one that joined a cluster without taking part
    // in the k-means.
    for (const int label : labels) {
        if (label >= 0) {
            ++data.clusters[static_cast<size_t>(label)].size;
        }
    }
    for (size_t c = 0; c < data.clusters.size(); ++c) {
        data.clusters[c].keywords = words[c];
        data.clusters[c].representatives = nearest[c];
    }

    // The silhouettes again from the sums; none when the run kept none.
    if (data.silhouette_sums.cols() == k && !data.silhouette_rows.empty()) {
        std::vector<int> scoredLabels;
        scoredLabels.reserve(data.silhouette_rows.size());
        for (const int row : data.silhouette_rows) {
            scoredLabels.push_back(labels[static_cast<size_t>(row)]);
        }
        const std::vector<double> values =
            numeric::silhouettes_of_sums(data.silhouette_sums, scoredLabels, k);
        std::vector<double> sums(static_cast<size_t>(k), 0.0);
        std::vector<int> sizes(sums.size(), 0);
        for (size_t i = 0; i < values.size(); ++i) {
            sums[static_cast<size_t>(scoredLabels[i])] += values[i];
            ++sizes[static_cast<size_t>(scoredLabels[i])];
        }
        // A cluster's silhouette is the mean over its scored sentences: values 0.2 and 0.4 give
        // 0.3. A cluster the sample missed gets none, not 0.
        for (size_t c = 0; c < sums.size(); ++c) {
            data.clusters[c].silhouette =
                sizes[c] > 0 ? std::optional<double>(sums[c] / sizes[c]) : std::nullopt;
        }
        // The estimate is for all sentences that took part, which may be far more than the values
        // at hand when a sample was scored.
        const auto population = static_cast<Eigen::Index>(
            basis.clustered.empty() ? labels.size() : basis.clustered.size());
        data.final_silhouette = numeric::silhouette_estimate(values, population);
        // Values by sentence are refreshed only if the run kept them. NaN comes first, so
        // sentences that were not scored do not keep an old value.
        if (!data.sentence_silhouettes.empty()) {
            data.sentence_silhouettes.assign(labels.size(),
                                             std::numeric_limits<double>::quiet_NaN());
            for (size_t i = 0; i < values.size(); ++i) {
                data.sentence_silhouettes[static_cast<size_t>(data.silhouette_rows[i])] = values[i];
            }
        }
    } else {
        // Without sums nothing can be scored again: changed clusters lose their silhouette, and
        // the others keep the one they had.
        for (const int c : changed) {
            data.clusters[static_cast<size_t>(c)].silhouette.reset();
        }
    }

    // The clusters changed against the run's own stability runs: whether
    // they come back whole there.
    for (const int c : changed) {
        data.clusters[static_cast<size_t>(c)].stability.reset();
    }
    if (!basis.others.empty()) {
        // Over the compared sentences still in a cluster: those set aside
        // after the k-means (of no topic) took part in the runs, but are in
        // no cluster now.
        std::vector<int> reference;
        std::vector<std::vector<int>> others(basis.others.size());
        for (size_t at = 0; at < basis.compared.size(); ++at) {
            const int label = labels[static_cast<size_t>(basis.compared[at])];
            // Skipping the sentence in the reference and in every run alike keeps the lists in
            // step, entry by entry.
            if (label < 0) {
                continue;
            }
            reference.push_back(label);
            for (size_t run = 0; run < others.size(); ++run) {
                // A run's labels are indexed by place in `compared`, not by sentence number.
                others[run].push_back(basis.others[run].at(at));
            }
        }
        const numeric::ClusterStability stability = numeric::cluster_stability(reference, others);
        for (const int c : changed) {
            // A changed cluster with no compared sentence has nothing to be measured by and stays
            // without a stability.
            if (static_cast<size_t>(c) < stability.clusters.size() &&
                std::find(reference.begin(), reference.end(), c) != reference.end()) {
                data.clusters[static_cast<size_t>(c)].stability =
                    stability.clusters[static_cast<size_t>(c)];
            }
        }
    }

    for (CrossTable &table : data.crosstabs) {
        const auto grouping =
            std::find_if(basis.groupings.begin(), basis.groupings.end(),
                         [&table](const EditBasis::Grouping &g) { return g.by == table.by(); });
        if (grouping != basis.groupings.end()) {
            table = CrossTable(grouping->by, labels, k, grouping->categories, grouping->order);
        }
    }
    // A table whose grouping the basis does not hold could not be rebuilt and still has the old
    // number of clusters. It is dropped, since its clusters no longer match the labels.
    data.crosstabs.erase(std::remove_if(data.crosstabs.begin(), data.crosstabs.end(),
                                        [k](const CrossTable &t) { return t.clusters() != k; }),
                         data.crosstabs.end());
}
