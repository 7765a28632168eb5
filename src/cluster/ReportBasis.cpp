// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportBasis.h"

#include "ClusterProfile.h"
#include "Fail.h"
#include "RowSample.h"
#include "Stop.h"

#include <QObject>

#include <algorithm>
#include <numeric>

// Recovers from a finished report what editing its clusters needs. The report's sentences and the
// run's choices become engine settings that write no output, the engine runs on them and hands
// over an edit basis, and the centres and scored rows are worked out from the report's own labels
// or copied where the cluster data lacks them. Files, texts and places are filled in step, one
// entry per sentence in report order, and the fitting relies on that order to match rows with
// labels.
ClusterFiles::Settings ReportBasis::settings(const ClusterData &data, const ReportSentences &rows,
                                             const RunRecord &run,
                                             std::shared_ptr<const PosTagger> tagger)
{
    ClusterFiles::Settings settings;
    // Assigns only the ClusterChoices part. It comes first because it would overwrite any field of
    // that part set before it.
    static_cast<ClusterChoices &>(settings) = run.settings;
    // Nothing is read from the source folder or written anywhere.
    settings.create_output = false;
    settings.target_folder_path.clear();
    settings.report_folder_path.clear();
    settings.matrix_path.clear();
    settings.crosstabs.clear();
    settings.scratch_files = false;
    settings.tagger = std::move(tagger);
    QStringList files;
    QStringList texts;
    SentenceOrigins origins;
    for (const ClusterReport::Sentence &row : rows) {
        files << row.file;
        texts << row.text;
        origins.places.push_back(row.place);
    }
    settings.sent_paths = files;
    settings.sent_texts = texts;
    settings.origins = origins;
    // A copy of its own, so the settings do not depend on how long the caller keeps the data.
    settings.basis_of = std::make_shared<const ClusterData>(data);
    return settings;
}

// Runs the engine within this call and collects its outcome through signals. The engine is also
// the receiver and lives in this thread, so signals emitted here run the lambdas directly, before
// main() returns and while the captured locals exist.
SharedEditBasis ReportBasis::make(const ClusterFiles::Settings &settings,
                                  const std::function<bool()> &stop)
{
    ClusterFiles engine(settings);
    SharedEditBasis made;
    QString failure;
    QObject::connect(&engine, &ClusterFiles::signal_edit_basis, &engine,
                     [&made](const SharedEditBasis &basis) { made = basis; });
    QObject::connect(&engine, &ClusterFiles::signal_failed, &engine,
                     [&failure](const QString &message) { failure = message; });
    // An empty reason gets a text of its own, because an empty failure means below that nothing
    // went wrong.
    QObject::connect(&engine, &ClusterFiles::signal_error, &engine, [&failure](const QString &why) {
        failure =
            why.isEmpty() ? QStringLiteral("its settings make no clusters of its sentences") : why;
    });
    // Calling an empty std::function would throw, so the hook is set only when there is something
    // to ask.
    if (stop) {
        engine.set_stop_test_hook([&engine, &stop](const char *) {
            if (stop()) {
                engine.stop_running();
            }
        });
    }
    engine.main();
    if (!failure.isEmpty()) {
        fail(failure);
    }
    // Neither a failure nor a basis: the run is taken as stopped.
    if (!made) {
        throw numeric::Stopped();
    }
    return made;
}

// Fills only what is absent; centres or scored rows the data already holds are kept.
void ReportBasis::adopt(ClusterData &data, const EditBasis &basis)
{
    if (data.kmeans.centers.cols() == 0) {
        data.kmeans.centers = basis.centers;
    }
    if (data.silhouette_rows.empty()) {
        data.silhouette_rows = basis.silhouette_rows;
    }
}

void ReportBasis::fit(const ClusterData &report, EditBasis &basis)
{
    const std::vector<int> &labels = report.kmeans.labels;
    const int k = static_cast<int>(report.clusters.size());
    const numeric::Rows rows = basis.rows.view();
    if (labels.size() != static_cast<size_t>(rows.rows())) {
        fail(QStringLiteral("the report's sentences, read again, are not those of its clusters"));
    }
    // An empty list stands for every row, here and in what is stored at the end.
    std::vector<int> takingPart = basis.clustered;
    if (takingPart.empty()) {
        takingPart.resize(labels.size());
        std::iota(takingPart.begin(), takingPart.end(), 0);
    }
    // Those the run set aside as of no topic took part in its k-means, but
    // keep no cluster.
    std::vector<int> clustered;
    // A row past the end of set_aside counts as not set aside, so an empty set_aside keeps them
    // all.
    for (const int row : takingPart) {
        if (static_cast<size_t>(row) >= report.set_aside.size() ||
            report.set_aside[static_cast<size_t>(row)] != Fragment::NoTopic) {
            clustered.push_back(row);
        }
    }
    // Read again with the report's settings, the sentences must take part as
    // they did: another tagger or stop list gives other words.
    if (std::any_of(clustered.begin(), clustered.end(),
                    [&labels](int row) { return labels[static_cast<size_t>(row)] < 0; })) {
        fail(QStringLiteral("the words of the report's sentences, read again, do not give its "
                            "clusters (was it written with another tagger or vocabulary?)"));
    }
    // The centres are the means of the rows that took part.
    basis.centers = numeric::DenseRows::Zero(k, rows.cols());
    std::vector<int> sizes(static_cast<size_t>(k), 0);
    for (const int row : clustered) {
        const int label = labels[static_cast<size_t>(row)];
        ++sizes[static_cast<size_t>(label)];
        rows.each(row, [&](Eigen::Index col, double value) { basis.centers(label, col) += value; });
    }
    // Turns sums into means: rows (1, 0) and (3, 2) of one cluster sum to (4, 2) and give (2, 1).
    // A cluster without rows keeps a centre of zeros instead of being divided by zero.
    for (int c = 0; c < k; ++c) {
        if (sizes[static_cast<size_t>(c)] > 0) {
            basis.centers.row(c) /= sizes[static_cast<size_t>(c)];
        }
    }
    const bool all = clustered.size() == labels.size();
    // The sentences scored as the run scored them; their sums are taken by
    // the first edit.
    basis.silhouette_rows = numeric::row_sample(static_cast<Eigen::Index>(clustered.size()),
                                                ClusterProfile::kSilhouetteSample,
                                                ClusterProfile::kSilhouetteSampleSeed);
    // The sample holds positions among the clustered rows, not row numbers: with rows 0, 2 and 5
    // clustered, position 1 becomes row 2. This must happen before the list is moved away below.
    if (!all) {
        for (int &row : basis.silhouette_rows) {
            row = clustered[static_cast<size_t>(row)];
        }
    }
    basis.clustered = all ? std::vector<int>() : std::move(clustered);
}
