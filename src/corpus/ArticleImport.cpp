// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleImport.h"

#include "ArticleFetcher.h"
#include "ArticleFields.h"
#include "ArticleNames.h"
#include "ArticleXml.h"
#include "AtomicFile.h"
#include "CorpusManifest.h"
#include "CorpusNames.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "ImportLog.h"
#include "ManuscriptSections.h"
#include "NumberText.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <omp.h>
#include <optional>

namespace {

// Turns a folder of article XML files into a corpus: a text file for each field an article has,
// and for its sections if asked. main() wraps run(), which checks the settings, takes over what an
// earlier import finished, writes the run record and leaves the files to importFiles(). That works
// in batches: parse on all threads, name the articles on one, write on all threads, then enter
// them in the manifest and the log. These entries come after the article's files, so a killed
// import can be carried on from them.
const QString kId = QStringLiteral("id");
const QString kSections = QLatin1String(ArticleFields::kSections);

// One article file as read: its fields and sections, or why it gives none.
struct Parsed
{
    QString source; // below the source folder
    // Empty for a file that is skipped, with the reason in `problem`: parse() leaves it so, and
    // importFiles() empties it for a repeated DOI.
    std::optional<ArticleXml::Fields> fields;
    // Stays empty when sections are not asked for, so write() needs no check of its own.
    ManuscriptSections::SectionMap sections{[] { return QString(); }};
    QString problem;
    // Set when it is written: its name, what it has and lacks.
    QString name;
    // write() fills this and the two below on the item's own thread; they are read when all writes
    // are over, so they need no lock.
    QStringList written;
    QStringList absent;
    int section_files = 0;
};

// Authors and subjects are joined one to a line. A key without a case here gets the body, so a
// field added to offered_fields() needs its own case.
QString fieldText(const ArticleXml::Fields &fields, const QString &key)
{
    if (key == kId) {
        return fields.id;
    }
    if (key == QLatin1String("title")) {
        return fields.title;
    }
    if (key == QLatin1String("author")) {
        return fields.authors.join(QLatin1Char('\n'));
    }
    if (key == QLatin1String("abstract")) {
        return fields.abstract;
    }
    if (key == QLatin1String("publication_date")) {
        return fields.publication_date;
    }
    if (key == QLatin1String("journal")) {
        return fields.journal;
    }
    if (key == QLatin1String("article_type")) {
        return fields.article_type;
    }
    if (key == QLatin1String("subject")) {
        return fields.subjects.join(QLatin1Char('\n'));
    }
    return fields.body; // "body": offered_fields() holds no other
}

// The bytes of a regular file, or why there are none.
std::optional<QByteArray> readFile(const QString &path, QString &problem)
{
    std::error_code error;
    // Asked before opening, since opening a named pipe could wait for a writer without end. With
    // the error code a path that cannot be looked up gives false instead of a throw.
    if (!std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error)) {
        problem = QStringLiteral("it is no regular file");
        return std::nullopt;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("it cannot be read (%1)").arg(in.errorString());
        return std::nullopt;
    }
    if (in.size() > ArticleImport::kMostFileBytes) {
        // Shifting by 20 bits divides by 1048576, which gives the limit in MB.
        problem =
            QStringLiteral("it is larger than %1 MB").arg(ArticleImport::kMostFileBytes >> 20);
        return std::nullopt;
    }
    // One byte more than the limit is asked for: should the file have grown since its size was
    // taken, the extra byte shows it, and no more than that is held in memory.
    QByteArray bytes = in.read(ArticleImport::kMostFileBytes + 1);
    if (bytes.size() > ArticleImport::kMostFileBytes) {
        problem =
            QStringLiteral("it is larger than %1 MB").arg(ArticleImport::kMostFileBytes >> 20);
        return std::nullopt;
    }
    return bytes;
}

// Runs on several threads at once and changes nothing but its own item. A file that gives no
// article is no exception here: it leaves `problem` set and the fields empty, and the import goes
// on.
void parse(const QDir &source, Parsed &item, bool withSections)
{
    const std::optional<QByteArray> bytes = readFile(source.filePath(item.source), item.problem);
    if (!bytes) {
        return;
    }
    ArticleXml::Reading reading = ArticleXml::read_checked(*bytes);
    if (!reading.fields) {
        item.problem = reading.problem;
        return;
    }
    item.fields = std::move(reading.fields);
    if (withSections) {
        item.sections = ManuscriptSections::parse(*bytes);
    }
}

// The files of one article, every one replaced whole; a field the file has
// no value for loses the file an earlier import wrote.
void write(const QDir &corpus, const QStringList &keys, Parsed &item)
{
    // The article has the same file name in each field's folder, such as title/NAME.txt and
    // body/NAME.txt, which is what ties its texts together.
    const QString file = item.name + QStringLiteral(".txt");
    for (const QString &key : keys) {
        if (key == kSections) {
            // Sections are many texts rather than one, and are written after this loop.
            continue;
        }
        const QString path = corpus.filePath(key + QLatin1Char('/') + file);
        const QString text = fieldText(*item.fields, key);
        if (text.isEmpty()) {
            item.absent << key;
            // isFile() follows links, hence the second test: a link of that name is left alone.
            if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
                QFile::remove(path);
            }
            continue;
        }
        // Unsynced: the manifest's row, written after, is what counts an
        // article as imported.
        AtomicFile::write_text_unsynced(path, text + QLatin1Char('\n'));
        item.written << key;
    }
    const QDir sections(corpus.filePath(kSections));
    for (const auto &[title, text] : item.sections) {
        // The folder must be there already: importFiles() makes it, under the same fitted name,
        // before the writes start.
        const QString folder =
            title.isEmpty() ? sections.path() : sections.filePath(ArticleNames::fitted(title));
        AtomicFile::write_text_unsynced(QDir(folder).filePath(file), text + QLatin1Char('\n'));
        ++item.section_files;
    }
}

// Runs `work` on every item, on every core; the first failure is thrown
// once all are done.
template <class Work>
void forEach(std::vector<Parsed> &items, const Work &work)
{
    // One slot an item, so that threads need no lock. An exception must not leave the parallel
    // loop, so its text is kept here; its type is lost.
    std::vector<QString> failures(items.size());
    const int n = static_cast<int>(items.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n; ++i) {
        try {
            work(items[static_cast<size_t>(i)]);
        } catch (const std::exception &e) {
            failures[static_cast<size_t>(i)] = QString::fromUtf8(e.what());
        }
    }
    // Looked through in the items' order, so with several failures the one thrown does not depend
    // on which thread was first.
    for (const QString &failure : failures) {
        if (!failure.isEmpty()) {
            fail(failure);
        }
    }
}

// Tells whether a record belongs to an import of the same folder and the same fields, whatever
// their order. `fields` is taken by value because it is sorted here, and must hold "id", as the
// recorded list does.
bool sameImport(const QJsonObject &record, const QString &source, QStringList fields)
{
    QStringList recorded;
    for (const QJsonValue &field : record.value(QStringLiteral("fields")).toArray()) {
        recorded << field.toString();
    }
    recorded.sort();
    fields.sort();
    // A record without an "import" object gives an undefined value here, which equals no path.
    return record.value(QStringLiteral("import")).toObject().value(QStringLiteral("source")) ==
               source &&
           recorded == fields;
}

// The article files below `source`, by their paths below it, in order; not
// those of the corpus folder when it lies inside.
QStringList articleFiles(const QString &source, const QString &corpus,
                         const std::atomic<bool> &stop)
{
    QStringList files;
    const QDir top(source);
    // The slash keeps a neighbour apart: with the corpus in "a/out", files in "a/out2" are still
    // taken. Both paths must be canonical for the comparison to hold.
    const QString inside = corpus + QLatin1Char('/');
    QDirIterator it(source, {QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // A stop leaves the list incomplete; run() then marks the import as stopped.
    while (it.hasNext() && !stop) {
        const QString path = it.next();
        if (!path.startsWith(inside)) {
            files << top.relativeFilePath(path);
        }
    }
    // A folder walk promises no order. Names are given in this order, and of two files with one
    // DOI the earlier wins, so sorting makes a repeated import come out alike.
    files.sort();
    return files;
}

// The pieces of files a killed import was writing ("NAME.txt.XXXXXX.part"),
// which no reader takes for a text but which would stay for ever.
void removeLeftovers(const QDir &corpus, const QStringList &keys)
{
    for (const QString &key : keys) {
        // Subfolders are searched because sections lie one folder deeper, below their titles.
        QDirIterator it(corpus.filePath(key), {QStringLiteral("*.txt.??????.part")},
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile::remove(it.next());
        }
    }
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

// run() refuses a key that is not listed here and quotes the list in its message. "id" is not
// offered, as run() adds it to every import.
QStringList ArticleImport::offered_fields()
{
    return {QStringLiteral("title"),
            QStringLiteral("author"),
            QStringLiteral("abstract"),
            QStringLiteral("publication_date"),
            QStringLiteral("journal"),
            QStringLiteral("article_type"),
            QStringLiteral("subject"),
            QStringLiteral("body"),
            kSections};
}

// For 120 imported, 3 skipped and 27 earlier articles out of 150 files in 60 seconds it reads:
// Imported 120 articles from 150 files (3 skipped, listed in the log's file; 27 imported before)
// in 60.0 s (2 a second). The bracket goes when nothing was skipped or imported before.
QString ArticleImport::headline(const Summary &s)
{
    const auto counted = [](int n, const char *one, const char *many) -> QString {
        return NumberText::grouped(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    QStringList parts;
    if (s.skipped > 0) {
        parts << QStringLiteral("%1 skipped, listed in %2")
                     .arg(NumberText::grouped(s.skipped), QLatin1String(ImportLog::kFile));
    }
    if (s.already > 0) {
        parts << QStringLiteral("%1 imported before").arg(NumberText::grouped(s.already));
    }
    // The rate covers this run's articles alone, and is 0 when no time was measured, to avoid a
    // division by zero.
    const double rate = s.seconds > 0 ? s.imported / s.seconds : 0;
    return QStringLiteral("%1 %2 from %3%4 in %5 s (%6 a second)")
        .arg(s.stopped ? QStringLiteral("Stopped after importing") : QStringLiteral("Imported"),
             counted(s.imported, "article", "articles"), counted(s.files, "file", "files"),
             parts.isEmpty()
                 ? QString()
                 : QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')'),
             QString::number(s.seconds, 'f', 1), NumberText::grouped(qRound64(rate)));
}

ArticleImport::ArticleImport(Settings given) : settings(std::move(given))
{
    // Qt needs the type registered to queue signal_summary for a receiver on another thread.
    qRegisterMetaType<ArticleImport::Summary>();
}

ArticleImport::~ArticleImport() = default;

void ArticleImport::main()
{
    if (const std::optional<QString> failure = ExceptionHandler::attempt(
            [this] {
                // signal_finished follows a run() that returned, which includes a stopped one; a
                // failure thrown in run() goes out as signal_failed instead.
                run();
                emit signal_finished();
            },
            QStringLiteral("an import of article files"))) {
        emit signal_failed(*failure);
    }
}

// The checks come first, so that a refused import changes nothing on disk, except that the corpus
// folder may have been made: it must exist before its canonical path can be taken.
void ArticleImport::run()
{
    QElapsedTimer timer;
    timer.start();
    Summary summary;
    const QStringList offered = offered_fields();
    for (const QString &key : settings.fields) {
        if (!offered.contains(key)) {
            fail(QStringLiteral("An import writes no field \"%1\"; it writes %2")
                     .arg(key, offered.join(QStringLiteral(", "))));
        }
    }
    if (!QFileInfo(settings.source).isDir()) {
        fail(QStringLiteral("The folder of article files %1 does not exist").arg(settings.source));
    }
    if (!QDir().mkpath(settings.corpus)) {
        fail(QStringLiteral("Cannot create the corpus folder %1").arg(settings.corpus));
    }
    // Canonical paths have links and ".." resolved, so two spellings of one folder compare equal,
    // here and with the source in an earlier record. They are empty for a missing folder, hence
    // the checks before.
    const QString source = QFileInfo(settings.source).canonicalFilePath();
    const QString corpusPath = QFileInfo(settings.corpus).canonicalFilePath();
    if (corpusPath == source) {
        fail(QStringLiteral("The corpus folder must be another folder than that of the article "
                            "files (%1)")
                 .arg(settings.source));
    }
    // "id" leads the list whatever was chosen, and a field chosen twice is written once.
    QStringList keys{kId};
    keys << settings.fields;
    keys.removeDuplicates();

    // The import this one carries on: its articles whose files are all there.
    const QJsonObject earlier = CorpusManifest::read_record(corpusPath);
    // An empty record means there is nothing to carry on. Any other must match, or the articles of
    // two collections would mix in one folder.
    if (!earlier.isEmpty() && !sameImport(earlier, source, keys)) {
        fail(QStringLiteral("The corpus folder %1 holds another collection (a search, or an "
                            "import of other files or fields); import into a new folder")
                 .arg(settings.corpus));
    }
    std::vector<CorpusManifest::Row> keptRows;
    std::vector<ImportLog::Row> keptLog;
    QSet<QString> done;
    ArticleNames names;
    QHash<QString, QString> sourceOfId;
    if (!earlier.isEmpty()) {
        QHash<QString, CorpusManifest::Row> collected;
        for (CorpusManifest::Row &row : CorpusManifest::collected(corpusPath)) {
            collected.insert(row.name, std::move(row));
        }
        for (const ImportLog::Row &row : ImportLog::read(corpusPath)) {
            const auto found = collected.constFind(row.name);
            // Log and manifest must agree on an article's name and id. One that a killed import
            // entered in the manifest but not yet in the log is done again, and so is a file that
            // was skipped. Of two log rows for one file the first counts.
            if (row.outcome == QLatin1String(ImportLog::kImported) && found != collected.cend() &&
                found->id == row.id && !done.contains(row.source)) {
                done.insert(row.source);
                keptLog.push_back(row);
                keptRows.push_back(*found);
                // The names and DOIs taken over must be known before new ones are handled, so that
                // a new file with an old DOI is found to be a repeat.
                names.adopt(row.id, row.name);
                sourceOfId.insert(row.id, row.source);
                // The section count includes the earlier import's files, while `imported` counts
                // this run alone.
                summary.section_files += found->sections;
            }
        }
    }
    const QStringList files = articleFiles(source, corpusPath, stop_requested);
    summary.files = files.size();
    summary.already = static_cast<int>(keptRows.size());

    CorpusManifest manifest(corpusPath, keptRows);
    ImportLog log(corpusPath, keptLog);
    // "finished" stays null until the run ends, which marks an import that was killed. "started"
    // keeps the earlier import's time, and each continuation adds its own to "resumed".
    QJsonObject record{
        {QStringLiteral("program"), QStringLiteral("Morvane")},
        {QStringLiteral("version"), QStringLiteral(APP_VERSION)},
        {QStringLiteral("import"),
         QJsonObject{{QStringLiteral("source"), source}, {QStringLiteral("files"), summary.files}}},
        {QStringLiteral("query"), QString()},
        {QStringLiteral("subjects"), QJsonArray()},
        {QStringLiteral("fields"), QJsonArray::fromStringList(keys)},
        {QStringLiteral("started"), earlier.value(QStringLiteral("started")).toString(now())},
        {QStringLiteral("finished"), QJsonValue()},
    };
    if (!earlier.isEmpty()) {
        QJsonArray resumed = earlier.value(QStringLiteral("resumed")).toArray();
        resumed.append(now());
        record.insert(QStringLiteral("resumed"), resumed);
    }
    // Written before the first article, so that even an import killed early leaves the record by
    // which sameImport() knows it again.
    CorpusManifest::write_record(corpusPath, record);
    for (const QString &key : keys) {
        ArticleFetcher::make_folder(corpusPath, key);
    }
    if (!earlier.isEmpty()) {
        // Done after the folders are made: make_folder() replaces a link by a real folder, so the
        // removal works inside the corpus and not where a link led.
        removeLeftovers(QDir(corpusPath), keys);
    }

    try {
        importFiles(files, done, names, sourceOfId, keys, manifest, log, summary);
    } catch (const std::exception &e) {
        // The failure is put on record and then thrown on, for main() to report. The articles
        // counted are those entered before the failing batch, and any entered from it.
        record.insert(QStringLiteral("finished"), now());
        record.insert(QStringLiteral("articles"), summary.already + summary.imported);
        record.insert(QStringLiteral("outcome"),
                      QString(QStringLiteral("failed: ") + QString::fromUtf8(e.what())));
        CorpusManifest::write_record(corpusPath, record);
        throw;
    }
    // Takes in a stop that cut the file list short or came during the last batch, which the loop
    // in importFiles() does not see.
    summary.stopped = summary.stopped || stop_requested;
    summary.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    record.insert(QStringLiteral("finished"), now());
    record.insert(QStringLiteral("articles"), summary.already + summary.imported);
    record.insert(QStringLiteral("skipped"), summary.skipped);
    record.insert(QStringLiteral("outcome"),
                  summary.stopped ? QStringLiteral("stopped") : QStringLiteral("finished"));
    CorpusManifest::write_record(corpusPath, record);
    emit signal_summary(summary);
}

// Handles the files that are not in `done`. A stop is looked at between batches, so a batch once
// begun is written and logged whole unless something fails.
void ArticleImport::importFiles(const QStringList &files, const QSet<QString> &done,
                                ArticleNames &names, QHash<QString, QString> &sourceOfId,
                                const QStringList &keys, CorpusManifest &manifest, ImportLog &log,
                                Summary &summary)
{
    const QDir sourceDir(QFileInfo(settings.source).canonicalFilePath());
    const QDir corpus(QFileInfo(settings.corpus).canonicalFilePath());
    const bool withSections = keys.contains(kSections);
    QSet<QString> sectionFolders;
    // With 8 threads a batch is 128 files: enough to keep the threads busy, while the texts in
    // memory stay limited to one batch.
    const int batch = 16 * std::max(1, omp_get_max_threads());
    // Counted over the files found now rather than taken from the size of `done`: with an imported
    // file since removed, progress would otherwise run past the total.
    int handled = static_cast<int>(std::count_if(
        files.begin(), files.end(), [&](const QString &f) { return done.contains(f); }));
    emit signal_progress(handled, summary.files);
    std::vector<Parsed> items;
    for (int next = 0; next < files.size();) {
        if (stop_requested) {
            summary.stopped = true;
            break;
        }
        items.clear();
        // Files done before are passed over without taking a place in the batch, so `next` can
        // move on by more than the batch size.
        for (; next < files.size() && static_cast<int>(items.size()) < batch; ++next) {
            if (!done.contains(files[next])) {
                Parsed item;
                item.source = files[next];
                items.push_back(std::move(item));
            }
        }
        forEach(items, [&](Parsed &item) { parse(sourceDir, item, withSections); });
        // Names are given in the order of the files, as a collection gives
        // them in the order of the hits.
        for (Parsed &item : items) {
            if (!item.fields) {
                continue;
            }
            const QString &id = item.fields->id;
            // Holds the earlier import's DOIs too. The first file with a DOI keeps it, and a later
            // one is skipped with a reason that names the first.
            if (sourceOfId.contains(id)) {
                item.problem =
                    QStringLiteral("its DOI %1 is that of %2").arg(id, sourceOfId.value(id));
                // Must follow the message, as `id` refers into the fields dropped here.
                item.fields.reset();
                continue;
            }
            sourceOfId.insert(id, item.source);
            item.name = names.claim(id, corpus::clean_name(id)).name;
            for (const auto &entry : item.sections) {
                const QString &title = entry.first;
                // Folders are made here, on one thread and once a title, so that the writers do
                // not race to create the same one.
                if (!title.isEmpty() && !sectionFolders.contains(title)) {
                    ArticleFetcher::make_folder(corpus.filePath(kSections),
                                                ArticleNames::fitted(title));
                    sectionFolders.insert(title);
                }
            }
        }
        // A failed write throws before any of the batch is entered below, so carrying on the
        // import does the whole batch again.
        forEach(items, [&](Parsed &item) {
            if (item.fields) {
                write(corpus, keys, item);
            }
        });
        std::vector<ImportLog::Row> logged;
        for (const Parsed &item : items) {
            if (!item.fields) {
                ++summary.skipped;
                logged.push_back(
                    {item.source, QLatin1String(ImportLog::kSkipped), {}, {}, item.problem});
                emit signal_skipped(item.source, item.problem);
                continue;
            }
            // An article without an abstract gets "imported; no abstract: the file has none".
            QStringList status{QStringLiteral("imported")};
            for (const QString &key : item.absent) {
                status << QStringLiteral("no %1: the file has none").arg(key);
            }
            summary.missing += item.absent.size();
            summary.section_files += item.section_files;
            ++summary.imported;
            // Numbers go on from the earlier import: with 27 taken over, the first new article is
            // 28. This needs the count raised first, as above.
            manifest.append({summary.already + summary.imported, item.fields->id, item.name,
                             status.join(QStringLiteral("; ")), item.written, false,
                             item.section_files, now()});
            logged.push_back({item.source, QLatin1String(ImportLog::kImported), item.fields->id,
                              item.name, QString()});
        }
        // Comes after the manifest rows: a kill in between leaves articles in the manifest without
        // a log row, which the next run does again.
        log.append(logged);
        // Skipped files count as handled too, so progress reaches the total when the last batch is
        // through.
        handled += static_cast<int>(items.size());
        emit signal_progress(handled, summary.files);
    }
}
