// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterJson.h"

#include "Fragments.h"
#include "OutputFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

// Each row's first two coordinates as a pair.
QJsonArray pairs(const numeric::DenseRows &points)
{
    // Builds one JSON object from a clustering result, its sentences and its vocabulary, and hands
    // the indented text to OutputFile::write at the end. A silhouette or stability that was not
    // measured stays in as null, while the final silhouette and the search curve lose their whole
    // key when there is nothing to tell. The plot coordinates of sentences and centres go through
    // pairs.
    QJsonArray rows;
    for (Eigen::Index i = 0; i < points.rows(); ++i) {
        // A one-column matrix gets 0.0 as its second coordinate: a row holding 3.5 becomes [3.5,
        // 0].
        rows.append(QJsonArray{points(i, 0), points.cols() > 1 ? points(i, 1) : 0.0});
    }
    return rows;
}

} // namespace

void ClusterJson::write(const QString &path, const ClusterData &data, const QStringList &sentences,
                        const WordCounter &vocabulary)
{
    QJsonObject result;
    result.insert(QStringLiteral("k"), static_cast<int>(data.kmeans.centers.rows()));
    // As text the seed keeps all its digits; as a JSON number, a reader that uses doubles would
    // round one above 2^53.
    result.insert(QStringLiteral("seed"), QString::number(data.kmeans.seed));
    result.insert(QStringLiteral("silhouette"),
                  data.silhouette ? QJsonValue(*data.silhouette) : QJsonValue());
    // With no rows scored there is no mean to give, so a reader has to test for the key itself.
    if (data.final_silhouette_rows > 0) {
        result.insert(
            QStringLiteral("final_silhouette"),
            QJsonObject{{QStringLiteral("mean"), data.final_silhouette.mean},
                        {QStringLiteral("standard_error"), data.final_silhouette.standard_error},
                        {QStringLiteral("sentences"), data.final_silhouette_rows}});
    }
    QJsonArray labels;
    for (const int label : data.kmeans.labels) {
        labels.append(label);
    }
    result.insert(QStringLiteral("labels"), labels); // -1: set aside
    result.insert(QStringLiteral("set_aside"), Fragments::count(data.set_aside));
    if (!data.search.empty()) {
        QJsonArray curve;
        for (const ClusterData::SearchPoint &point : data.search) {
            QJsonObject scored{{QStringLiteral("k"), point.k},
                               {QStringLiteral("silhouette"), point.silhouette},
                               {QStringLiteral("inertia"), point.inertia}};
            // As k_search.csv: a sampled search gives each score's error.
            if (data.search_sample > 0) {
                scored.insert(QStringLiteral("standard_error"), point.error);
            }
            curve.append(scored);
        }
        result.insert(QStringLiteral("k_search"), curve);
    }
    QJsonArray clusters;
    for (size_t c = 0; c < data.clusters.size(); ++c) {
        const ClusterData::Cluster &cluster = data.clusters[c];
        QJsonArray nearest;
        for (const int sentence : cluster.representatives) {
            nearest.append(sentence);
        }
        // The cluster number counts from 1 but the labels above count from 0: a sentence labelled
        // 2 belongs to the entry whose cluster is 3.
        clusters.append(
            QJsonObject{{QStringLiteral("cluster"), static_cast<int>(c) + 1},
                        {QStringLiteral("size"), cluster.size},
                        {QStringLiteral("silhouette"),
                         cluster.silhouette ? QJsonValue(*cluster.silhouette) : QJsonValue()},
                        {QStringLiteral("keywords"), QJsonArray::fromStringList(cluster.keywords)},
                        {QStringLiteral("representatives"), nearest},
                        {QStringLiteral("stability"),
                         cluster.stability ? QJsonValue(*cluster.stability) : QJsonValue()}});
    }
    result.insert(QStringLiteral("clusters"), clusters);
    result.insert(QStringLiteral("data2D"), pairs(data.data2D));
    result.insert(QStringLiteral("centers2D"), pairs(data.centers2D));
    result.insert(QStringLiteral("sentences"), QJsonArray::fromStringList(sentences));
    QJsonArray words;
    for (const auto &[word, count] : vocabulary.items()) {
        // Pairs in an array keep the order of items(); a QJsonObject keyed by word would sort
        // them. The count becomes a double, which is exact up to 2^53.
        words.append(QJsonArray{word, static_cast<double>(count)});
    }
    result.insert(QStringLiteral("vocabulary"), words);
    // The path is not touched before the object is complete.
    OutputFile::write(path, QJsonDocument(result).toJson(QJsonDocument::Indented));
}

} // namespace cli
