// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <tuple>

class ArticleNames;
class CorpusManifest;
class ImportLog;

// Turns a folder of article files (JATS XML, one article a file, flat as
// PLOS's bulk corpus comes or in folders of any depth) into a corpus folder
// as a collection writes one: a file per article and field, the sections
// under "auto" as prose, manifest.csv and collection.json (which records the
// import: its source folder, files, articles and times), so that clustering,
// cross-tables and article identifiers work on it as on a harvest.
//
// import.csv lists every file taken (its path below the source folder,
// "imported" or "skipped", the DOI, the article's file name and why a file
// was skipped), one row as soon as the file is done; an import run again on
// the same folder keeps the articles whose files are all there and reads
// only the rest: so one killed or stopped carries on where it was.
//
// Files are read and written on every core, a batch at a time. Only the
// corpus folder is written to. A file is skipped, with its reason, when it
// is larger than kMostFileBytes, is no well-formed article, declares
// entities, nests too deep or names a DOI an earlier file had.
class ArticleImport : public QObject
{
    Q_OBJECT

public:
    // No article file is larger (the largest downloads are refused there too).
    static constexpr qint64 kMostFileBytes = qint64(256) << 20;

    struct Settings
    {
        QString source;
        QString corpus; // made when missing
        QStringList fields = offered_fields();
    };
    // The fields an import writes, as a collection names them ("auto": the
    // sections), in the order of the collection tab.
    static QStringList offered_fields();

    struct Summary
    {
        int files = 0;    // article files found
        int imported = 0; // articles written by this run
        int already = 0;  // kept from the run this one carries on
        int skipped = 0;
        int section_files = 0;
        int missing = 0; // fields an article file had no value for
        bool stopped = false;
        double seconds = 0;
    };
    // "Imported 1,250 articles from 1,262 files (12 skipped …) in 4 s"
    static QString headline(const Summary &summary);

    explicit ArticleImport(Settings settings);
    ~ArticleImport() override;

    static auto ends()
    {
        return std::make_tuple(&ArticleImport::signal_finished, &ArticleImport::signal_failed);
    }

public slots:
    void main();
    // Thread-safe: the batch under way is finished and recorded first.
    void stop_running() { stop_requested = true; }

signals:
    void signal_progress(int done, int files);
    void signal_skipped(const QString &file, const QString &reason);
    void signal_summary(const ArticleImport::Summary &summary);
    void signal_finished();
    void signal_failed(const QString &message);

private:
    void run();
    // Reads and writes the files not `done`, a batch at a time, until the
    // last or a stop.
    void importFiles(const QStringList &files, const QSet<QString> &done, ArticleNames &names,
                     QHash<QString, QString> &sourceOfId, const QStringList &keys,
                     CorpusManifest &manifest, ImportLog &log, Summary &summary);

    const Settings settings;
    std::atomic<bool> stop_requested{false};
};

Q_DECLARE_METATYPE(ArticleImport::Summary)
