// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterProfile.h"

#include "Fragments.h"
#include "RowSample.h"
#include "Silhouette.h"
#include "StopList.h"
#include "Vectorizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace {

// The rows of each label, in row order; rows set aside (-1) in none.
std::vector<std::vector<int>> members(const std::vector<int> &labels, int k)
{
    // A negative k would turn into a huge size when cast, hence the lower bound of 0.
    std::vector<std::vector<int>> found(static_cast<size_t>(std::max(k, 0)));
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] >= 0) {
            // at() throws for a label of k or more, instead of writing past the end.
            found.at(static_cast<size_t>(labels[i])).push_back(static_cast<int>(i));
        }
    }
    return found;
}

// The `count` smallest of (value, index) pairs, smallest first.
template <class Value>
std::vector<std::pair<Value, int>> smallest(std::vector<std::pair<Value, int>> pairs, int count)
{
    // The count is held between 0 and the number of pairs, so the result may be shorter than asked
    // for.
    const auto kept = std::min(pairs.size(), static_cast<size_t>(std::max(count, 0)));
    // Only the part that is kept gets sorted. Pairs of equal value are ordered by index, which
    // makes the choice the same on each run.
    std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(kept),
                      pairs.end());
    pairs.resize(kept);
    return pairs;
}

// Counts a row and asks the stop once every so many.
void countRow(std::uint64_t &rows, const numeric::StopCheck &stop)
{
    // The mask lets the test through once in 65,536 rows. The counter belongs to the caller and
    // runs on across its loops, so many small clusters still add up to a stop test.
    if ((++rows & 0xffff) == 0) {
        numeric::throw_if_stopped(stop);
    }
}

} // namespace

// A word scores its share of the cluster's counts times log(1 + average counts per cluster / the
// word's count overall). With 1,000 counts in 4 clusters the average is 250. A word making up a
// tenth of its cluster scores 0.1 * log(6) = 0.18 when it occurs 50 times overall, but 0.1 *
// log(2) = 0.07 when it occurs 250 times: words common everywhere sink.
std::vector<QStringList> ClusterProfile::keywords(const numeric::SparseRows &counts,
                                                  const std::vector<int> &labels, int k,
                                                  const QStringList &words, int count,
                                                  const std::vector<double> &tagged,
                                                  const numeric::StopCheck &stop)
{
    std::uint64_t counted = 0;
    const auto columns = static_cast<size_t>(counts.cols());
    std::vector<double> overall(columns, 0.0);
    double total = 0;
    // These totals run over all rows, including those set aside with label -1, so such rows still
    // weigh on how common a word is.
    for (Eigen::Index row = 0; row < counts.outerSize(); ++row) {
        countRow(counted, stop);
        for (numeric::SparseRows::InnerIterator cell(counts, row); cell; ++cell) {
            overall[static_cast<size_t>(cell.col())] += cell.value();
            total += cell.value();
        }
    }
    const double perCluster = k > 0 ? total / k : 0;
    std::vector<QStringList> found(static_cast<size_t>(std::max(k, 0)));
    // One dense row of sums serves all clusters in turn, and `touched` lists the columns in use.
    // Clearing and scoring then cost only the words a cluster has, not the whole vocabulary for
    // each cluster.
    std::vector<double> inCluster(columns, 0.0);
    std::vector<int> touched;
    const std::vector<std::vector<int>> groups = members(labels, k);
    for (size_t c = 0; c < groups.size(); ++c) {
        double clusterTotal = 0;
        for (const int row : groups[c]) {
            countRow(counted, stop);
            for (numeric::SparseRows::InnerIterator cell(counts, row); cell; ++cell) {
                double &sum = inCluster[static_cast<size_t>(cell.col())];
                // A sum still at 0 marks the first count of this word in the cluster, so each
                // column is listed once. This holds only while the sums are all 0 when a cluster
                // begins, which is why both paths of the scoring loop below reset theirs.
                if (sum == 0 && cell.value() != 0) {
                    touched.push_back(static_cast<int>(cell.col()));
                }
                sum += cell.value();
                clusterTotal += cell.value();
            }
        }
        // Highest score first: the negated score sorts first.
        std::vector<std::pair<double, int>> scored;
        scored.reserve(touched.size());
        for (const int column : touched) {
            const auto at = static_cast<size_t>(column);
            // A word is dropped when its tagged count is less than half of its overall count: 3 of
            // 10 goes, 5 of 10 stays. Columns beyond the end of `tagged` skip this test, so an
            // empty list turns it off.
            if ((at < tagged.size() && 2 * tagged[at] < overall[at]) ||
                StopList::contains(words.value(column)) ||
                Fragments::identifier_like(words.value(column))) {
                inCluster[at] = 0;
                continue; // a chosen part of speech only by a slip, or no topic at all
            }
            // A cluster without counts has no touched columns, so the division by its total of 0
            // is not reached.
            const double share = inCluster[static_cast<size_t>(column)] / clusterTotal;
            const double idf = std::log(1 + perCluster / overall[static_cast<size_t>(column)]);
            scored.emplace_back(-share * idf, column);
            inCluster[static_cast<size_t>(column)] = 0;
        }
        touched.clear();
        // Fewer words than `count` come out when the filters leave fewer, and none at all for an
        // empty cluster.
        for (const auto &[score, column] : smallest(std::move(scored), count)) {
            found[c] << words.value(column);
        }
    }
    return found;
}

bool ClusterProfile::stands_alone(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only a lower-case first letter counts against the text; a digit, a quotation mark or an
    // opening bracket may start it.
    if (trimmed.isEmpty() || trimmed.front().isLower()) {
        return false;
    }
    int end = trimmed.size() - 1;
    static const QString closing = QStringLiteral("\"')]}\u2019\u201D");
    // Closing quotes and brackets are passed over to find the mark that ends the sentence: in (He
    // left.) the full stop is found behind the bracket. The first character is not passed, so the
    // index stays valid for a text made of such marks alone.
    while (end > 0 && closing.contains(trimmed[end])) {
        --end;
    }
    static const QString stops = QStringLiteral(".?!");
    if (!stops.contains(trimmed[end])) {
        return false;
    }
    int words = 0;
    for (const QString &token : Vectorizer::tokens(trimmed)) {
        // A token needs at least one letter to count as a word, so a row of figures does not pass
        // for a sentence.
        if (std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetter(); })) {
            ++words;
        }
    }
    return words >= kStandAloneWords;
}

std::vector<std::vector<int>> ClusterProfile::representatives(const numeric::Rows &rows,
                                                              const std::vector<int> &labels,
                                                              const numeric::DenseRows &centers,
                                                              int count, const QStringList &texts,
                                                              const std::vector<int> &clustered,
                                                              const numeric::StopCheck &stop)
{
    std::uint64_t counted = 0;
    const Eigen::Index k = centers.rows();
    // The squared norms of the centres are worked out once. With them, a row's distance needs only
    // its own norm and one dot product, both gathered in a single pass over its cells.
    const numeric::Vector centerNorms = centers.rowwise().squaredNorm();
    // An empty `clustered` means that all rows took part.
    std::vector<char> tookPart(static_cast<size_t>(rows.rows()), clustered.empty() ? 1 : 0);
    for (const int row : clustered) {
        tookPart.at(static_cast<size_t>(row)) = 1;
    }
    // Ordered by whether the row took part (0) or not (1), then by distance.
    using Candidate = std::pair<std::pair<int, double>, int>;
    std::vector<std::vector<Candidate>> near(static_cast<size_t>(k));
    for (Eigen::Index row = 0; row < rows.rows(); ++row) {
        countRow(counted, stop);
        const int label = labels.at(static_cast<size_t>(row));
        if (label < 0) {
            continue; // set aside
        }
        double norm = 0;
        double dot = 0;
        rows.each(row, [&](Eigen::Index col, double value) {
            norm += value * value;
            dot += value * centers(label, col);
        });
        // The flag comes before the distance in the key, so a row that did not take part sorts
        // behind all that did, however near it lies.
        near.at(static_cast<size_t>(label))
            .push_back({{tookPart[static_cast<size_t>(row)] ? 0 : 1,
                         numeric::squared_distance(norm, centerNorms[label], dot)},
                        static_cast<int>(row)});
    }
    std::vector<std::vector<int>> found(static_cast<size_t>(k));
    for (size_t c = 0; c < near.size(); ++c) {
        numeric::throw_if_stopped(stop);
        // Without texts there is nothing to compare or judge, so the nearest rows are taken as
        // they are and a partial sort is enough.
        if (texts.isEmpty()) {
            for (const auto &[key, row] : smallest(std::move(near[c]), count)) {
                found[c].push_back(row);
            }
            continue;
        }
        // The full order is needed here, as copies and fragments can push the search well past the
        // first `count` rows.
        std::sort(near[c].begin(), near[c].end());
        // Nearest first, each text once (copies of one caption must not fill
        // every place); sentences that stand alone before those that do not,
        // and rows that took part before those that did not. Whether a
        // sentence stands alone is asked only until the places are filled:
        // of a million sentences, a few dozen.
        QStringList shown;
        // Texts are compared trimmed, so copies that differ only in outer spaces count as one. A
        // cluster with too few different texts ends up with fewer than `count` rows.
        const auto take = [&](int row) {
            const QString text = texts.value(row).trimmed();
            if (static_cast<int>(found[c].size()) < count && !shown.contains(text)) {
                shown << text;
                found[c].push_back(row);
            }
        };
        std::vector<int> fragments;
        size_t next = 0;
        // This pass takes sentences that stand alone from the rows that took part, and puts the
        // others by in order of distance. With 3 places and the rows A (0.1), fragment b (0.2), a
        // copy of A (0.3) and C (0.4), it takes A and C, and b fills the last place afterwards.
        for (; next < near[c].size() && near[c][next].first.first == 0 &&
               static_cast<int>(found[c].size()) < count;
             ++next) {
            const int row = near[c][next].second;
            if (stands_alone(texts.value(row))) {
                take(row);
            } else {
                fragments.push_back(row);
            }
        }
        // The places are full, so neither the fragments nor the rows that did not take part are
        // needed.
        if (static_cast<int>(found[c].size()) >= count) {
            continue;
        }
        for (const int row : fragments) {
            take(row);
        }
        // The walk goes on where the first pass ended. With places still open, that is the first
        // row that did not take part, or the end. These rows go by distance alone, whether or not
        // they stand alone.
        for (; next < near[c].size(); ++next) {
            take(near[c][next].second);
        }
    }
    return found;
}

ClusterProfile::Silhouettes ClusterProfile::silhouettes(const numeric::Rows &rows,
                                                        const std::vector<int> &labels, int k,
                                                        Eigen::Index sampleLimit)
{
    // The empty list stands for all rows having taken part.
    return silhouettes_of(rows, labels, k, {}, sampleLimit);
}

ClusterProfile::Silhouettes ClusterProfile::silhouettes_of(const numeric::Rows &rows,
                                                           const std::vector<int> &labels, int k,
                                                           const std::vector<int> &clustered,
                                                           Eigen::Index sampleLimit,
                                                           const numeric::StopCheck &stop)
{
    Silhouettes result;
    // A list as long as the labels is treated like an empty one, which spares the copy of the rows
    // further down.
    const bool all = clustered.empty() || clustered.size() == labels.size();
    const Eigen::Index n = all ? rows.rows() : static_cast<Eigen::Index>(clustered.size());
    // Above the limit, a fixed sample of the rows that took part, in row
    // order: their places among those, then among all rows.
    std::vector<int> scored = numeric::row_sample(n, sampleLimit, kSilhouetteSampleSeed);
    if (!all) {
        for (int &row : scored) {
            // The sample holds places within `clustered`, and this turns them into row numbers:
            // with `clustered` 2, 5, 9, place 1 becomes row 5.
            row = clustered[static_cast<size_t>(row)];
        }
    }
    std::vector<int> scoredLabels;
    scoredLabels.reserve(scored.size());
    for (const int row : scored) {
        scoredLabels.push_back(labels.at(static_cast<size_t>(row)));
    }
    // Only the rows scored are copied: a million rows of a topic space take
    // gigabytes.
    const std::vector<double> values =
        all && n <= sampleLimit
            ? numeric::silhouette_samples(rows, labels, k, &result.sums, stop)
            : numeric::silhouette_samples(numeric::HeldRows::chosen(rows, scored).view(),
                                          scoredLabels, k, &result.sums, stop);
    std::vector<double> sums(static_cast<size_t>(std::max(k, 0)), 0.0);
    std::vector<int> sizes(sums.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        // The labels index the sums unchecked, so each row scored must have a label from 0 to k -
        // 1; a row set aside must not get in here.
        sums[static_cast<size_t>(scoredLabels[i])] += values[i];
        ++sizes[static_cast<size_t>(scoredLabels[i])];
    }
    for (size_t c = 0; c < sums.size(); ++c) {
        // A cluster with no row scored gets no value rather than 0, which would read as a real
        // silhouette. Sampling can leave a small cluster in this state.
        result.clusters.push_back(sizes[c] > 0 ? std::optional<double>(sums[c] / sizes[c])
                                               : std::nullopt);
    }
    // Both the values and n are handed over, since the values may cover only a sample of the n
    // rows.
    result.overall = numeric::silhouette_estimate(values, n);
    result.scored = static_cast<Eigen::Index>(values.size());
    // Values by row are given only when all rows that took part were scored; with a sample, `rows`
    // stays empty.
    if (n <= sampleLimit) {
        if (all) {
            result.rows = values;
        } else {
            // NaN marks the rows that did not take part. With 5 labels and `clustered` 0, 1, 3,
            // rows 2 and 4 stay NaN.
            result.rows.assign(labels.size(), std::numeric_limits<double>::quiet_NaN());
            for (size_t i = 0; i < scored.size(); ++i) {
                result.rows[static_cast<size_t>(scored[i])] = values[i];
            }
        }
    }
    // The list is moved out last, because the steps above still read it.
    result.scored_rows = std::move(scored);
    return result;
}

void ClusterProfile::describe(ClusterData &data, const numeric::SparseRows &counts,
                              const numeric::Rows &rows, const QStringList &words,
                              const std::vector<double> &tagged, const QStringList &texts,
                              const std::vector<int> &clustered, const numeric::StopCheck &stop)
{
    const std::vector<int> &labels = data.kmeans.labels;
    // k comes from the centres and not from the labels, so a cluster that has lost all its rows
    // still gets an entry, with size 0.
    const int k = static_cast<int>(data.kmeans.centers.rows());
    // Everything that can be stopped is worked out before `data` is changed, so a stop leaves it
    // as it was.
    numeric::throw_if_stopped(stop);
    const std::vector<QStringList> words_of =
        keywords(counts, labels, k, words, kKeywords, tagged, stop);
    const std::vector<std::vector<int>> nearest = representatives(
        rows, labels, data.kmeans.centers, kRepresentatives, texts, clustered, stop);
    numeric::throw_if_stopped(stop);
    Silhouettes fit = silhouettes_of(rows, labels, k, clustered, kSilhouetteSample, stop);
    data.clusters.assign(static_cast<size_t>(k), ClusterData::Cluster());
    for (const int label : labels) {
        if (label >= 0) {
            // The size counts all rows with this label, including those that joined without taking
            // part in the clustering. The silhouette covers only rows that took part, so the two
            // can rest on different numbers of rows.
            ++data.clusters.at(static_cast<size_t>(label)).size;
        }
    }
    // The three results have one entry for each of the k clusters, in label order, so one index
    // serves them all.
    for (size_t c = 0; c < data.clusters.size(); ++c) {
        data.clusters[c].silhouette = fit.clusters[c];
        data.clusters[c].keywords = words_of[c];
        data.clusters[c].representatives = nearest[c];
    }
    data.final_silhouette = fit.overall;
    data.final_silhouette_rows = static_cast<int>(fit.scored);
    // This is empty when the silhouettes were sampled, so a reader must check its size before
    // looking up a sentence.
    data.sentence_silhouettes = std::move(fit.rows);
    // The sums are taken again by the first edit: at a thousand clusters
    // they are a hundred megabytes each result would carry.
    data.silhouette_rows = std::move(fit.scored_rows);
}
