// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AtomicFile.h"
#include "ClusterData.h"
#include "ReportColumns.h"
#include "RunRecord.h"
#include "SentencePlace.h"
#include "Stop.h"
#include "WordCounter.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

// The report of a clustering run, written beside its cluster folders (or
// alone): sentences.csv (one row per sentence: its cluster, files, origin,
// plot position, silhouette and text), clusters.csv (one row per cluster:
// size, silhouette, keywords, representative sentences), k_search.csv (the
// curve of the k search, when there was one), crosstab.csv (the clusters
// against the groupings asked for, when there were any) and run.json (settings, seed,
// counts, times, version and every file and folder the run wrote, so that
// the next run into the folder can remove them). Each file is written whole
// or not at all. The tables hold every text as it is, which pandas and R read
// back exactly; a run asked for a spreadsheet-safe report writes texts that
// begin like a formula with a leading apostrophe instead.
class ClusterReport
{
public:
    static constexpr char kSentences[] = "sentences.csv";
    static constexpr char kClusters[] = "clusters.csv";
    static constexpr char kSearch[] = "k_search.csv";
    static constexpr char kCrosstab[] = "crosstab.csv";
    static constexpr char kRun[] = "run.json";
    // Every file a report may hold: what a later run removes, and what it
    // will not replace unless a run's record names it.
    static constexpr const char *kFiles[] = {kSentences, kClusters, kSearch, kCrosstab, kRun};

    struct Sentence
    {
        QString file;        // the sentence file, relative to the report's folder
        QString source;      // the source document, relative to the source folder
        QString article;     // the identifier of its article, when known
        SentencePlace place; // document < 0: its origin is unknown
        QString text;
    };

    // A cluster folder and the sentence files it gets.
    struct Folder
    {
        QString name;
        QStringList files;
    };

    // `run` holds what the run was asked and did; the report adds the files.
    ClusterReport(const ClusterData &data, std::vector<Sentence> sentences, RunRecord run);

    // The report rows of a run's sentences: each file (named in `names`, or
    // by its own name), its trimmed text, and where it came from below
    // `sourceFolder` when `places` and `documents` know. Asks `stop` every
    // so many rows and throws numeric::Stopped when it says so.
    static std::vector<Sentence> rows_of(const QString &sourceFolder, const QStringList &files,
                                         const QStringList &names, const QStringList &texts,
                                         const SentencePlaces &places, const QStringList &documents,
                                         const numeric::StopCheck &stop = {});

    // Removes what the run recorded in `folder`'s run.json wrote: its report
    // files, and the files it put in its cluster folders, then those folders
    // when nothing else is in them. Anything else stays. Returns a warning
    // for each folder kept, and for a run.json that is not a run's record.
    // Only cluster folders and sentence files of the names this program
    // gives them are removed, whatever the record lists.
    static QStringList clear_earlier_run(const QString &folder);
    // The files of `folder` named as a report's files that no earlier run
    // recorded there wrote (the user's own sentences.csv, a run.json that is
    // no run's record): a report written there would replace them.
    static QStringList foreign_report_files(const QString &folder);
    // The cluster folders (absolute paths) that the run recorded in
    // `folder`'s run.json wrote and that are still there.
    static QStringList earlier_run_folders(const QString &folder);

    // Writes a shown result's report alone into `folder`, replacing the
    // report of an earlier run there; returns the warnings of clearing it.
    static QStringList export_to(const QString &folder, const ClusterData &data,
                                 const std::vector<Sentence> &sentences, const RunRecord &run);

    // run.json alone, naming the files and folders about to be written: a
    // run that fails or is stopped on the way still leaves the record of what
    // it wrote. Until the tables follow, the record says "complete": false
    // and has no "finished" time.
    void write_record(const QString &folder, const std::vector<Folder> &folders,
                      bool complete = true) const;
    // The tables, then run.json.
    void write(const QString &folder, const std::vector<Folder> &folders) const;
    // The report in place of the one in `folder` (a report opened again and
    // edited), whole or not at all; the cluster folders an earlier run wrote
    // there stay, on the record.
    void save_over(const QString &folder) const;

    // sentences.csv into `file`, a part of the table at a time.
    void write_sentences(AtomicFile::Writer &file) const;
    QByteArray clusters_csv() const;
    QByteArray search_csv() const;
    QByteArray run_json(const std::vector<Folder> &folders, bool complete = true) const;

    // The result as one JSON document (the command line's --json): labels,
    // plot coordinates, each cluster's columns of clusters.csv (its
    // representatives by their place in `sentenceFiles`), the k search's
    // curve as k_search.csv has it, the seed, the sentence files and the
    // vocabulary.
    static QByteArray result_json(const ClusterData &data, const QStringList &sentenceFiles,
                                  const WordCounter &vocabulary);

private:
    QStringList reportFiles() const;
    // A text cell as the report writes it.
    QString cellText(const QString &text) const;
    // A column's cells in a CSV row: `spread` cells for sentences, else one.
    QStringList csvCells(const ReportColumns::Value &value, int spread) const;

    const ClusterData &data;
    const std::vector<Sentence> sentences;
    const RunRecord run;
    // Texts that begin like a formula are written for spreadsheets (the
    // run's setting "spreadsheet_safe"), else exactly as they are.
};

// The report's sentence rows of a run, in sentence order.
using ReportSentences = std::vector<ClusterReport::Sentence>;
Q_DECLARE_METATYPE(ReportSentences)
