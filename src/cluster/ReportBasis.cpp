// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportBasis.h"

#include "Fail.h"
#include "Stop.h"

#include <QObject>

ClusterFiles::Settings ReportBasis::settings(const ClusterData &data, const ReportSentences &rows,
                                             const RunRecord &run,
                                             std::shared_ptr<const PosTagger> tagger)
{
    ClusterFiles::Settings settings;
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
    settings.basis_of = std::make_shared<const ClusterData>(data);
    return settings;
}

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
    QObject::connect(&engine, &ClusterFiles::signal_error, &engine, [&failure](const QString &why) {
        failure =
            why.isEmpty() ? QStringLiteral("its settings make no clusters of its sentences") : why;
    });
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
    if (!made) {
        throw numeric::Stopped();
    }
    return made;
}

void ReportBasis::adopt(ClusterData &data, const EditBasis &basis)
{
    if (data.kmeans.centers.cols() == 0) {
        data.kmeans.centers = basis.centers;
    }
    if (data.silhouette_rows.empty()) {
        data.silhouette_rows = basis.silhouette_rows;
        data.silhouette_sums = basis.silhouette_sums;
    }
}
