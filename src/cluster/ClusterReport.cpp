// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterReport.h"

#include "ArticleIds.h"
#include "AtomicFile.h"
#include "CsvTable.h"
#include "Fail.h"
#include "NumberText.h"
#include "PlainName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Turns a clustering result into CSV tables and JSON, and looks after the report folder over
// repeated runs. The cluster and search columns come from ReportColumns as variant values, which
// one visitor renders as CSV cells and another as JSON, so both forms follow the same column list.
// The record, run.json, names under "written" the files and folders a run made; clean-up, the
// check for foreign files and save_over read that back, so its keys must change together with its
// readers. export_to clears the earlier run before writing, while save_over builds the new report
// beside the old one and then swaps the files in.
QString number(double value)
{
    return NumberText::shortest(value);
}

// The names this program gives cluster folders ("2_87": cluster 2 of 87
// sentences) and sentence files ("14_191.txt": sentence 191 of document 14).
// A record only leads the clean-up to entries of these shapes: it may be
// another program's run.json, or edited.
bool madeFolderName(const QString &name)
{
    // Static, so the pattern is compiled once and not for each entry of a record. "2_87" passes;
    // "notes" or "2-87" does not, and clean-up then leaves that folder alone.
    static const QRegularExpression shape(QStringLiteral("^[0-9]+_[0-9]+$"));
    return PlainName::entry(name) && shape.match(name).hasMatch();
}

bool madeFileName(const QString &name)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]+_[0-9]+\\.txt$"));
    return PlainName::entry(name) && shape.match(name).hasMatch();
}

// Returns the "written" object of the folder's record. A missing or unreadable file, text that is
// not JSON and a record without that object all end the same way: an empty object and `isRecord`
// false. Callers that only walk the lists can therefore ignore `isRecord`.
QJsonObject writtenBy(const QString &folder, bool &isRecord)
{
    QFile file(QDir(folder).filePath(QLatin1String(ClusterReport::kRun)));
    isRecord = false;
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QJsonObject written = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("written"))
                                    .toObject();
    // An empty object counts as no record. run_json never writes one, since reportFiles always
    // names at least the sentence table, the cluster table and the record.
    isRecord = !written.isEmpty();
    return written;
}

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string, so the callers that delete must still check each name.
QStringList names(const QJsonValue &list)
{
    QStringList found;
    for (const QJsonValue &value : list.toArray()) {
        found << value.toString();
    }
    return found;
}

// A cell as JSON has it: sentences by their place in the report.
QJsonValue jsonValue(const ReportColumns::Value &value)
{
    // One overload per kind of cell, picked by std::visit. An absent value becomes JSON null, so
    // its key stays in the object.
    struct Json
    {
        QJsonValue operator()(std::monostate) const { return QJsonValue(); }
        QJsonValue operator()(qint64 whole) const { return QJsonValue(whole); }
        QJsonValue operator()(double real) const { return QJsonValue(real); }
        QJsonValue operator()(const QString &text) const { return QJsonValue(text); }
        QJsonValue operator()(const QStringList &words) const
        {
            return QJsonArray::fromStringList(words);
        }
        QJsonValue operator()(const std::vector<int> &rows) const
        {
            QJsonArray places;
            for (const int row : rows) {
                places.append(row);
            }
            return places;
        }
    };
    return std::visit(Json{}, value);
}

// Each row's first two coordinates as a pair.
QJsonArray pairs(const numeric::DenseRows &points)
{
    QJsonArray rows;
    for (Eigen::Index i = 0; i < points.rows(); ++i) {
        // Points of a single coordinate get 0.0 as their second, so a reader finds pairs whatever
        // the dimension; coordinates past the second are dropped.
        rows.append(QJsonArray{points(i, 0), points.cols() > 1 ? points(i, 1) : 0.0});
    }
    return rows;
}

} // namespace

// The rows and the record are taken by value and moved in: a caller that still needs its own pays
// for one copy, and one that passes temporaries pays for none.
ClusterReport::ClusterReport(const ClusterData &result, std::vector<Sentence> rows,
                             RunRecord record)
    : data(result), sentences(std::move(rows)), run(std::move(record))
{}

// Applied to text cells alone. Numbers go past it, so a coordinate such as -0.5 is written as it
// is even when the setting is on.
QString ClusterReport::cellText(const QString &text) const
{
    return run.settings.spreadsheet_safe ? CsvTable::spreadsheetText(text) : text;
}

// Needs a label and a row of data2D for each sentence, all in the order of `sentences`. The
// silhouettes and the set-aside marks may be shorter or empty; their cells are then left blank.
// The fields of each record must keep the order of the header.
void ClusterReport::write_sentences(AtomicFile::Writer &file) const
{
    // Handed on a mebibyte at a time: a million rows are hundreds of them.
    constexpr int kPart = 1 << 20;
    QByteArray table = CsvTable::record({"cluster", "sentence_file", "source_file", "article_id",
                                         "sentence_index", "char_offset", "char_length", "x", "y",
                                         "silhouette", "text", "set_aside"});
    for (size_t i = 0; i < sentences.size(); ++i) {
        // Checked before a row is added, so a part may pass the mebibyte by the length of one row.
        if (table.size() >= kPart) {
            file.write(table);
            table.resize(0);
        }
        const Sentence &s = sentences[i];
        // A sentence with no known document gets blank index, offset and length cells, which
        // cannot be mistaken for a real position 0.
        const bool placed = s.place.document >= 0;
        const auto row = static_cast<Eigen::Index>(i);
        // Labels count from 0 and are negative for a sentence in no cluster. The table counts from
        // 1: label 0 is written as 1, label 4 as 5 and label -1 as a blank cell. result_json keeps
        // the labels as they are.
        const int label = data.kmeans.labels.at(i);
        table += CsvTable::record(
            {label < 0 ? QString() : QString::number(label + 1), cellText(s.file),
             cellText(s.source), cellText(s.article),
             placed ? QString::number(s.place.index) : QString(),
             placed ? QString::number(s.place.offset) : QString(),
             placed ? QString::number(s.place.length) : QString(), number(data.data2D(row, 0)),
             number(data.data2D.cols() > 1 ? data.data2D(row, 1) : 0.0),
             i < data.sentence_silhouettes.size() ? number(data.sentence_silhouettes[i])
                                                  : QString(),
             cellText(s.text),
             i < data.set_aside.size() ? Fragments::name(data.set_aside[i]) : QString()});
    }
    // Writes what is left after the last full part; with no sentences that is the header alone.
    file.write(table);
}

// Gives the cells one column adds to a CSV row. Only a list of sentence rows looks at `spread`;
// the other kinds give exactly one cell. A column's spread must therefore be above 0 just when its
// values are sentence rows, or the row no longer lines up with its header.
QStringList ClusterReport::csvCells(const ReportColumns::Value &value, int spread) const
{
    struct Cells
    {
        const ClusterReport &report;
        int spread;
        QStringList operator()(std::monostate) const { return {QString()}; }
        QStringList operator()(qint64 whole) const { return {QString::number(whole)}; }
        QStringList operator()(double real) const { return {number(real)}; }
        QStringList operator()(const QString &text) const { return {report.cellText(text)}; }
        QStringList operator()(const QStringList &words) const
        {
            return {report.cellText(words.join(QLatin1Char(' ')))};
        }
        // The texts of the first `spread` sentences, one cell each.
        QStringList operator()(const std::vector<int> &rows) const
        {
            QStringList texts;
            // Gives exactly `spread` cells however many rows there are. With a spread of 3, rows
            // {12, 40} give the texts of sentences 12 and 40 and one blank cell; a fourth row
            // would be dropped.
            for (size_t r = 0; r < static_cast<size_t>(spread); ++r) {
                texts << (r < rows.size()
                              ? report.cellText(
                                    report.sentences.at(static_cast<size_t>(rows[r])).text)
                              : QString());
            }
            return texts;
        }
    };
    return std::visit(Cells{*this, spread}, value);
}

QByteArray ClusterReport::clusters_csv() const
{
    QStringList header;
    // A column with spread 0 has one heading, its key. One with spread 3 has three, its
    // spread_name followed by 1, 2 and 3, to match the three cells csvCells makes of it.
    for (const ReportColumns::ClusterColumn &column : ReportColumns::clusters()) {
        if (column.spread == 0) {
            header << QLatin1String(column.key);
        }
        for (int r = 1; r <= column.spread; ++r) {
            header << QLatin1String(column.spread_name) + QString::number(r);
        }
    }
    QByteArray table = CsvTable::record(header);
    for (size_t c = 0; c < data.clusters.size(); ++c) {
        QStringList fields;
        for (const ReportColumns::ClusterColumn &column : ReportColumns::clusters()) {
            fields << csvCells(column.of(data.clusters[c], static_cast<int>(c)), column.spread);
        }
        table += CsvTable::record(fields);
    }
    return table;
}

QByteArray ClusterReport::search_csv() const
{
    // Whether the search used a sample decides which columns there are. result_json asks with the
    // same condition, so the table and the JSON have the same columns.
    const std::vector<ReportColumns::SearchColumn> columns =
        ReportColumns::search(data.search_sample > 0);
    QStringList header;
    for (const ReportColumns::SearchColumn &column : columns) {
        header << QLatin1String(column.key);
    }
    QByteArray table = CsvTable::record(header);
    for (const ClusterData::SearchPoint &point : data.search) {
        QStringList fields;
        for (const ReportColumns::SearchColumn &column : columns) {
            // Spread 0 leaves a list of sentence rows without a cell, so a search column must not
            // hold one.
            fields << csvCells(column.of(point), 0);
        }
        table += CsvTable::record(fields);
    }
    return table;
}

// Works from its arguments alone, not from the report's own sentences or record. Parts that do not
// apply are treated in two ways: "silhouette" is then null, while "final_silhouette" and
// "k_search" are left out.
QByteArray ClusterReport::result_json(const ClusterData &data, const QStringList &sentenceFiles,
                                      const WordCounter &vocabulary)
{
    QJsonObject result;
    result.insert(QStringLiteral("k"), static_cast<int>(data.kmeans.centers.rows()));
    // Written as text because many JSON readers hold numbers as doubles, which are exact for whole
    // numbers only up to 2^53; a larger seed would come back changed.
    result.insert(QStringLiteral("seed"), QString::number(data.kmeans.seed));
    result.insert(QStringLiteral("silhouette"),
                  data.silhouette ? QJsonValue(*data.silhouette) : QJsonValue());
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
        const std::vector<ReportColumns::SearchColumn> columns =
            ReportColumns::search(data.search_sample > 0);
        QJsonArray curve;
        for (const ClusterData::SearchPoint &point : data.search) {
            QJsonObject scored;
            for (const ReportColumns::SearchColumn &column : columns) {
                scored.insert(QLatin1String(column.key), jsonValue(column.of(point)));
            }
            curve.append(scored);
        }
        result.insert(QStringLiteral("k_search"), curve);
    }
    QJsonArray clusters;
    for (size_t c = 0; c < data.clusters.size(); ++c) {
        QJsonObject cluster;
        // The same columns as in clusters_csv, but a column spread over several cells there is one
        // array here, under its key, holding sentence indices counted from 0 in place of texts.
        for (const ReportColumns::ClusterColumn &column : ReportColumns::clusters()) {
            cluster.insert(QLatin1String(column.key),
                           jsonValue(column.of(data.clusters[c], static_cast<int>(c))));
        }
        clusters.append(cluster);
    }
    result.insert(QStringLiteral("clusters"), clusters);
    result.insert(QStringLiteral("data2D"), pairs(data.data2D));
    result.insert(QStringLiteral("centers2D"), pairs(data.centers2D));
    result.insert(QStringLiteral("sentences"), QJsonArray::fromStringList(sentenceFiles));
    QJsonArray words;
    for (const auto &[word, count] : vocabulary.items()) {
        words.append(QJsonArray{word, static_cast<double>(count)});
    }
    result.insert(QStringLiteral("vocabulary"), words);
    return QJsonDocument(result).toJson(QJsonDocument::Indented);
}

// Must name the files that write() makes, under the same conditions. save_over moves only these
// into place and deletes other known report names, and the record lists these as the run's own: a
// table missing here would be lost on saving and later be taken for a foreign file.
QStringList ClusterReport::reportFiles() const
{
    QStringList files{QLatin1String(kSentences), QLatin1String(kClusters)};
    if (!data.search.empty()) {
        files << QLatin1String(kSearch);
    }
    if (!data.crosstabs.empty()) {
        files << QLatin1String(kCrosstab);
    }
    return files << QLatin1String(kRun);
}

QByteArray ClusterReport::run_json(const std::vector<Folder> &folders, bool complete) const
{
    QJsonObject record = run.toJson();
    record.insert(QStringLiteral("complete"), complete);
    // An unfinished run must not carry a finishing time, even if the run's own record supplies
    // one.
    if (!complete) {
        record.remove(QStringLiteral("finished"));
    }
    QJsonArray written;
    for (const Folder &folder : folders) {
        written.append(
            QJsonObject{{QStringLiteral("folder"), folder.name},
                        {QStringLiteral("files"), QJsonArray::fromStringList(folder.files)}});
    }
    // The lists a later run cleans up by. Folders are given with the files put in them, so that
    // clean-up can delete those one by one and leave other files alone.
    record.insert(QStringLiteral("written"),
                  QJsonObject{{QStringLiteral("report"), QJsonArray::fromStringList(reportFiles())},
                              {QStringLiteral("folders"), written}});
    return QJsonDocument(record).toJson(QJsonDocument::Indented);
}

void ClusterReport::write_record(const QString &folder, const std::vector<Folder> &folders,
                                 bool complete) const
{
    AtomicFile::write_bytes(QDir(folder).filePath(QLatin1String(kRun)),
                            run_json(folders, complete));
}

// Makes the tables and then the record. The search table and the cross-tables appear only when
// there is data for them; a file left from an earlier report is not removed here, which is why
// export_to clears first and save_over deletes afterwards.
void ClusterReport::write(const QString &folder, const std::vector<Folder> &folders) const
{
    const QDir dir(folder);
    AtomicFile::Writer sentenceTable(dir.filePath(QLatin1String(kSentences)));
    write_sentences(sentenceTable);
    sentenceTable.commit();
    AtomicFile::write_bytes(dir.filePath(QLatin1String(kClusters)), clusters_csv());
    if (!data.search.empty()) {
        AtomicFile::write_bytes(dir.filePath(QLatin1String(kSearch)), search_csv());
    }
    if (!data.crosstabs.empty()) {
        // A piece at a time: a large table has millions of rows.
        AtomicFile::Writer crosstab(dir.filePath(QLatin1String(kCrosstab)));
        crosstab.write(CrossTable::csv_header());
        for (const CrossTable &table : data.crosstabs) {
            table.csv_rows([&crosstab](const QByteArray &piece) { crosstab.write(piece); },
                           run.settings.spreadsheet_safe);
        }
        crosstab.commit();
    }
    // Last, so that the new record appears only after the tables it names.
    write_record(folder, folders);
}

// Gives one row for each entry of `files`, in that order. `names`, `texts` and `places` run
// parallel to it but may be shorter: a missing name falls back on the file's own name, a missing
// text is empty and a missing place is a default one.
std::vector<ClusterReport::Sentence>
ClusterReport::rows_of(const QString &sourceFolder, const QStringList &files,
                       const QStringList &names, const QStringList &texts,
                       const SentencePlaces &places, const QStringList &documents,
                       const numeric::StopCheck &stop)
{
    constexpr int kRowsPerCheck = 65536;
    const ArticleIds ids = ArticleIds::forFolder(sourceFolder);
    const QDir source(sourceFolder);
    // Each document's name and article once, shared by its sentences: a
    // million sentences would otherwise hold a million copies of each.
    QStringList sourceNames;
    QStringList articles;
    sourceNames.reserve(documents.size());
    articles.reserve(documents.size());
    for (const QString &document : documents) {
        sourceNames << source.relativeFilePath(document);
        articles << ids.idOf(document);
    }
    std::vector<Sentence> rows(static_cast<size_t>(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        // Asks at rows 0, 65536, 131072 and so on, so a stop is noticed before the first row
        // without a check on each one. A stop ends the call by an exception, and no partial rows
        // are returned.
        if (i % kRowsPerCheck == 0) {
            numeric::throw_if_stopped(stop);
        }
        Sentence &sentence = rows[static_cast<size_t>(i)];
        sentence.file = i < names.size() ? names[i] : QFileInfo(files[i]).fileName();
        sentence.text = texts.value(i).trimmed();
        // A file's byte-order mark is no part of its first sentence.
        if (sentence.text.startsWith(QChar(0xFEFF))) {
            // Trimmed a second time because spaces behind the mark were not at the edge of the
            // text at the first trim.
            sentence.text = sentence.text.mid(1).trimmed();
        }
        const SentencePlace place = static_cast<size_t>(i) < places.size()
                                        ? places[static_cast<size_t>(i)]
                                        : SentencePlace();
        // An index outside `documents` drops the whole place: with three documents only 0 to 2
        // count. A row thus never shows a position without the source it belongs to, and the two
        // lists are not read past their ends.
        if (place.document >= 0 && place.document < documents.size()) {
            sentence.place = place;
            sentence.source = sourceNames[place.document];
            sentence.article = articles[place.document];
        }
    }
    return rows;
}

// Lists the cluster folders clear_earlier_run would go into, by the same three tests. Without a
// record the list is simply empty.
QStringList ClusterReport::earlier_run_folders(const QString &folder)
{
    bool isRecord = false;
    const QJsonObject written = writtenBy(folder, isRecord);
    const QDir dir(folder);
    QStringList folders;
    for (const QJsonValue &entry : written.value(QStringLiteral("folders")).toArray()) {
        const QString name = entry.toObject().value(QStringLiteral("folder")).toString();
        const QFileInfo info(dir.filePath(name));
        // isDir() follows links, so the link test is needed as well: a link named "2_87" to a
        // folder elsewhere is not the run's own.
        if (madeFolderName(name) && info.isDir() && !info.isSymLink()) {
            folders << info.absoluteFilePath();
        }
    }
    return folders;
}

// Lists the files under report names that the folder's record does not claim. Without a valid
// record every such file that exists is foreign, a run.json of another kind included.
QStringList ClusterReport::foreign_report_files(const QString &folder)
{
    const QDir dir(folder);
    bool isRecord = false;
    const QJsonObject written = writtenBy(folder, isRecord);
    const QStringList own =
        isRecord ? names(written.value(QStringLiteral("report"))) : QStringList();
    QStringList foreign;
    for (const char *name : kFiles) {
        const QString file = QLatin1String(name);
        // A valid record vouches for itself, even when its own list leaves it out.
        const bool recorded = isRecord && (own.contains(file) || file == QLatin1String(kRun));
        if (!recorded && QFileInfo::exists(dir.filePath(file))) {
            foreign << file;
        }
    }
    return foreign;
}

// Removes what the folder's record lists and returns warnings for the user about what was kept.
// With no run.json it does nothing and says nothing; with one that is not a record it deletes
// nothing and returns one warning.
QStringList ClusterReport::clear_earlier_run(const QString &folder)
{
    QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(QLatin1String(kRun)))) {
        return {};
    }
    bool isRecord = false;
    const QJsonObject written = writtenBy(folder, isRecord);
    if (!isRecord) {
        return {QStringLiteral("%1 is not the record of a clustering run: nothing of an earlier "
                               "run was removed from %2.")
                    .arg(dir.filePath(QLatin1String(kRun)), folder)};
    }
    QStringList warnings;
    // The names come from a file that may have been edited, so only the fixed report names are
    // acted on; an entry such as "../notes.txt" matches none of them and is passed over.
    for (const QString &name : names(written.value(QStringLiteral("report")))) {
        if (std::any_of(std::begin(kFiles), std::end(kFiles),
                        [&name](const char *known) { return name == QLatin1String(known); })) {
            dir.remove(name);
        }
    }
    for (const QJsonValue &entry : written.value(QStringLiteral("folders")).toArray()) {
        const QString name = entry.toObject().value(QStringLiteral("folder")).toString();
        if (!madeFolderName(name) || !QFileInfo(dir.filePath(name)).isDir() ||
            QFileInfo(dir.filePath(name)).isSymLink()) {
            continue;
        }
        QDir cluster(dir.filePath(name));
        for (const QString &sentence : names(entry.toObject().value(QStringLiteral("files")))) {
            // isFile() follows links too, so links are ruled out separately. A link left behind
            // keeps its folder from being empty, and so keeps the folder.
            if (madeFileName(sentence) && !QFileInfo(cluster.filePath(sentence)).isSymLink() &&
                QFileInfo(cluster.filePath(sentence)).isFile()) {
                cluster.remove(sentence);
            }
        }
        // rmdir removes only an empty folder. If 2_87 also holds the user's notes.txt, the run's
        // sentence files go, while notes.txt and the folder stay and a warning says so.
        if (!dir.rmdir(name)) {
            warnings << QStringLiteral("The folder %1 of an earlier run was kept: it holds files "
                                       "that run did not write.")
                            .arg(dir.filePath(name));
        }
    }
    dir.remove(QLatin1String(kRun));
    return warnings;
}

QStringList ClusterReport::export_to(const QString &folder, const ClusterData &data,
                                     const std::vector<Sentence> &sentences, const RunRecord &run)
{
    // Must come before the writing: it needs the old record, which write() replaces, and run
    // afterwards it would delete the new tables.
    const QStringList kept = clear_earlier_run(folder);
    ClusterReport(data, sentences, run).write(folder, {});
    return kept;
}

// Replaces the report in `folder` without touching the sentence files of its cluster folders.
void ClusterReport::save_over(const QString &folder) const
{
    // The cluster folders an earlier Create Clusters wrote there stay, and
    // stay on its record: a later run into the folder removes them as its own.
    bool isRecord = false;
    const QJsonObject written = writtenBy(folder, isRecord);
    std::vector<Folder> folders;
    for (const QJsonValue &entry : written.value(QStringLiteral("folders")).toArray()) {
        // Copied as they stand, without the shape tests; clear_earlier_run makes those when it
        // acts on the record.
        folders.push_back({entry.toObject().value(QStringLiteral("folder")).toString(),
                           names(entry.toObject().value(QStringLiteral("files")))});
    }
    // Whole or not at all: the report is written beside the old one, and
    // only once every file is there do they take the old ones' places, the
    // record last.
    // One that a save killed half-way left is of no use to anyone.
    QDir here(folder);
    // Hidden is needed because names starting with a dot are hidden on Unix and would not be
    // listed. This runs before the new folder is made, whose name fits the same pattern.
    for (const QString &stale : here.entryList({QStringLiteral(".morvane-save-*")},
                                               QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        QDir(here.filePath(stale)).removeRecursively();
    }
    // Made inside the target folder, so both normally lie on one file system, where a file can
    // take another's place by a rename. The object deletes its folder when it goes out of scope,
    // also when an exception ends the save.
    QTemporaryDir beside(here.filePath(QStringLiteral(".morvane-save-XXXXXX")));
    if (!beside.isValid()) {
        fail(QStringLiteral("Cannot write the report into %1: %2")
                 .arg(folder, beside.errorString()));
    }
    // Writes a record here too. It names folders and files without the path of this temporary
    // folder, so it still holds once moved.
    write(beside.path(), folders);
    const QDir dir(folder);
    const QStringList made = reportFiles();
    for (const QString &name : made) {
        if (name == QLatin1String(kRun)) {
            continue;
        }
        AtomicFile::replace(beside.filePath(name), dir.filePath(name));
    }
    // Tables the edited report no longer has (a cross-table of clusters
    // that changed) go.
    for (const char *name : kFiles) {
        // The record is always among the files made, so this never removes it. Other known report
        // names go whether or not the old record listed them.
        if (!made.contains(QLatin1String(name))) {
            QFile::remove(dir.filePath(QLatin1String(name)));
        }
    }
    AtomicFile::replace(beside.filePath(QLatin1String(kRun)), dir.filePath(QLatin1String(kRun)));
}
