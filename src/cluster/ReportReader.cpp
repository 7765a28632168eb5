// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportReader.h"

#include "CsvReader.h"
#include "CsvTable.h"
#include "Fail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QVersionNumber>

#include <cmath>
#include <limits>

namespace {

// A report file opened for reading, or the failure naming why.
std::unique_ptr<QFile> openedFile(const QDir &folder, const char *name)
{
    auto file = std::make_unique<QFile>(folder.filePath(QLatin1String(name)));
    // Asked before the file type and the opening, so that a folder which is no report gets a
    // message about the folder, not about a file that cannot be read.
    if (!file->exists()) {
        fail(QStringLiteral("%1 is not a report folder: it has no %2")
                 .arg(folder.path(), QLatin1String(name)));
    }
    // A pipe or a device in its place would be waited on, or read forever.
    if (!QFileInfo(file->fileName()).isFile()) {
        fail(QStringLiteral("Cannot read %1: it is not a regular file").arg(file->fileName()));
    }
    if (!file->open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(file->fileName(), file->errorString()));
    }
    return file;
}

// Takes the whole file into memory, for the run's record alone; the tables go through eachRow(),
// which holds one row at a time.
QByteArray readWhole(const QDir &folder, const char *name)
{
    return openedFile(folder, name)->readAll();
}

// Does not return, so callers such as whole() and readRecord() may use a value right after their
// check without a branch for the failure.
[[noreturn]] void badFile(const QDir &folder, const char *name, const QString &why)
{
    fail(QStringLiteral("%1 cannot be opened: %2").arg(folder.filePath(QLatin1String(name)), why));
}

// Each row of a table under the header it must have, or under that header
// without its last `optional` columns (a table of an earlier version),
// handed to `take` with its number from 0, in order. The file is read a
// piece at a time: the sentences of ten million take gigabytes.
void eachRow(const QDir &folder, const char *name, QStringList header, int optional,
             const std::function<void(const QStringList &, size_t)> &take)
{
    const std::unique_ptr<QFile> file = openedFile(folder, name);
    CsvReader reader(*file);
    // The reader gives no row both at the end of the file and after a read error, so it has to be
    // asked which of the two it was whenever the rows run out.
    const auto failIfUnread = [&reader, &file] {
        if (reader.failed()) {
            fail(QStringLiteral("Cannot read %1: %2").arg(file->fileName(), file->errorString()));
        }
    };
    const std::optional<QStringList> first = reader.next();
    // Kept for the message: the loop below may shorten `header`, and the failure should name every
    // column.
    const QStringList full = header;
    // Drops one column from the end for each try, at most `optional` of them. With 1 allowed, a
    // clusters table whose first row has eight names matches the nine expected once "name" is
    // gone. A file without a first row skips the loop and is refused below.
    while (first && *first != header && optional-- > 0) {
        header.removeLast();
    }
    if (!first || *first != header) {
        // A read error comes first: a first row lost to it would otherwise be reported as wrong
        // columns.
        failIfUnread();
        badFile(folder, name, QStringLiteral("its columns are not %1").arg(full.join(',')));
    }
    size_t r = 0;
    for (std::optional<QStringList> row = reader.next(); row; row = reader.next(), ++r) {
        // Measured against the header as matched, so a table without its optional column must lack
        // that cell in every row. The callers index the cells without checking, and rely on this.
        if (row->size() != header.size()) {
            badFile(folder, name,
                    QStringLiteral("row %1 has %2 cells, not %3")
                        .arg(r + 1)
                        .arg(row->size())
                        .arg(header.size()));
        }
        take(*row, r);
    }
    // Without this a file that fails halfway would pass for a shorter table.
    failIfUnread();
}

// The rows of a small table, as eachRow reads them.
std::vector<QStringList> table(const QDir &folder, const char *name, const QStringList &header,
                               int optional = 0)
{
    std::vector<QStringList> rows;
    eachRow(folder, name, header, optional,
            [&rows](const QStringList &row, size_t) { rows.push_back(row); });
    return rows;
}

// A whole number of a cell, or the failure naming the file.
qint64 whole(const QString &cell, const QDir &folder, const char *name)
{
    // An empty cell, a fraction or a number beyond 64 bits leaves `ok` false and is refused.
    bool ok = false;
    const qint64 value = cell.toLongLong(&ok);
    if (!ok) {
        badFile(folder, name, QStringLiteral("\"%1\" is no whole number").arg(cell));
    }
    return value;
}

// Refuses an empty cell as well; a column that may be blank is read with maybeReal().
double real(const QString &cell, const QDir &folder, const char *name)
{
    bool ok = false;
    const double value = cell.toDouble(&ok);
    if (!ok) {
        badFile(folder, name, QStringLiteral("\"%1\" is no number").arg(cell));
    }
    return value;
}

// Only a blank cell means no value. Other text that is not a number still fails, so a damaged
// score is not taken for a missing one.
std::optional<double> maybeReal(const QString &cell, const QDir &folder, const char *name)
{
    return cell.isEmpty() ? std::nullopt : std::optional<double>(real(cell, folder, name));
}

// Turns Fragments::name() around by trying each reason, so the names are spelled in one place. A
// reason missing from this list would be read back as None, and its sentences would lose their
// mark. A text that matches none of the names gives None too, without a failure.
Fragment fragmentNamed(const QString &name)
{
    for (const Fragment reason : {Fragment::Identifier, Fragment::Table, Fragment::Short,
                                  Fragment::FewTerms, Fragment::NoTopic}) {
        if (name == Fragments::name(reason)) {
            return reason;
        }
    }
    return Fragment::None;
}

// A text as written; a spreadsheet-safe report's apostrophe before a
// formula-like text goes.
QString textOf(const QString &cell, bool spreadsheetSafe)
{
    // The apostrophe goes only if spreadsheetText() would put it back before the rest of the text.
    // One that belongs to the sentence itself therefore stays.
    if (spreadsheetSafe && cell.startsWith(QLatin1Char('\'')) &&
        CsvTable::spreadsheetText(cell.mid(1)) == cell) {
        return cell.mid(1);
    }
    return cell;
}

// Reads the record and refuses it in three steps: it must parse as a run, come from a version no
// newer than this one, and not be marked as unfinished. The tables are read only after that, since
// their checks need its k and its number of sentences.
RunRecord readRecord(const QDir &folder)
{
    const char *name = ClusterReport::kRun;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readWhole(folder, name), &error);
    // Text that is not valid JSON gives a null document, which is no object, so it ends in the
    // same failure as an object that from_json() does not accept.
    const std::optional<RunRecord> run =
        document.isObject() ? RunRecord::from_json(document.object()) : std::nullopt;
    if (!run) {
        badFile(folder, name, QStringLiteral("it is no record of a clustering run"));
    }
    const QString version = document.object().value(QStringLiteral("version")).toString();
    // Compared number by number, since as text 1.10 would sort before 1.9. A missing version
    // parses to a null one, which is not greater than this program's, and passes.
    if (QVersionNumber::fromString(version) >
        QVersionNumber::fromString(QStringLiteral(APP_VERSION))) {
        badFile(folder, name,
                QStringLiteral("it was written by Morvane %1, newer than this one (%2)")
                    .arg(version, QStringLiteral(APP_VERSION)));
    }
    // The default of true lets a record without this entry count as finished; only an explicit
    // false is refused.
    if (!document.object().value(QStringLiteral("complete")).toBool(true)) {
        badFile(folder, name, QStringLiteral("the run that wrote it did not finish"));
    }
    return *run;
}

// The cross-tables of crosstab.csv, in the order of their groupings there,
// each category in the order it comes first.
std::vector<CrossTable> readCrosstabs(const QDir &folder, int k, bool safe)
{
    const char *name = ClusterReport::kCrosstab;
    // One grouping while its rows are collected. `index` gives a category's position in
    // `categories`, so the two must grow together; `counts` refers to categories by that position.
    struct Grouping
    {
        QString by;
        QStringList categories;
        QHash<QString, int> index;
        std::vector<CrossTable::Count> counts;
    };
    std::vector<Grouping> groupings;
    for (const QStringList &row : table(folder, name,
                                        {"by", "cluster", "category", "count", "share_of_cluster",
                                         "share_of_category", "residual"})) {
        const QString by = textOf(row[0], safe);
        // A grouping's rows have to follow one another: only the last grouping is compared, and a
        // change of name starts a new one.
        if (groupings.empty() || groupings.back().by != by) {
            groupings.push_back({by, {}, {}, {}});
        }
        Grouping &grouping = groupings.back();
        const QString category = textOf(row[2], safe);
        auto known = grouping.index.constFind(category);
        if (known == grouping.index.cend()) {
            // The size before the append is the position the new category is about to get: the
            // first one gets 0, the second 1.
            known = grouping.index.insert(category, grouping.categories.size());
            grouping.categories << category;
        }
        const qint64 cluster = whole(row[1], folder, name);
        const qint64 count = whole(row[3], folder, name);
        // Clusters are numbered from 1 in the file, so k itself is allowed and 0 is not. A count
        // of 0 is accepted.
        if (cluster < 1 || cluster > k || count < 0) {
            badFile(folder, name,
                    QStringLiteral("\"%1\" is no cluster of %2 or \"%3\" no count")
                        .arg(row[1])
                        .arg(k)
                        .arg(row[3]));
        }
        // From here on the cluster counts from 0: cluster 1 of the file is row 0 of the table.
        grouping.counts.push_back({static_cast<int>(cluster - 1), *known, static_cast<int>(count)});
    }
    std::vector<CrossTable> tables;
    for (Grouping &grouping : groupings) {
        // of_counts() reports a cell given twice with invalid_argument, which is turned into the
        // failure that names the file. `counts` has been moved from by then, but `by` was not, so
        // the message can still use it.
        try {
            tables.push_back(CrossTable::of_counts(grouping.by, k, grouping.categories,
                                                   std::move(grouping.counts)));
        } catch (const std::invalid_argument &) {
            badFile(folder, name, QStringLiteral("it lists a cell of %1 twice").arg(grouping.by));
        }
    }
    return tables;
}

} // namespace

// Reads the parts in the order they depend on each other. The record gives k, the number of
// sentences and whether texts carry the spreadsheet apostrophe; the sentences give the labels and
// texts that the cluster table is checked against. The search and the cross-tables are read only
// if their files exist. The centres on the plot come last, worked out from the labels and places.
ReportReader::Opened ReportReader::open(const QString &path, const std::function<bool()> &stop)
{
    const auto stopped = [&stop] {
        if (stop && stop()) {
            throw Stopped();
        }
    };
    const QDir folder(path);
    Opened opened;
    opened.run = readRecord(folder);
    const bool safe = opened.run.settings.spreadsheet_safe;
    ClusterData &data = opened.data;

    const char *sentencesName = ClusterReport::kSentences;
    const int k = opened.run.k;
    // As many as the run's record says; a table of another length is refused
    // below. Grown as read, never sized by the record alone.
    const size_t expected = static_cast<size_t>(std::max(0, opened.run.sentences));
    std::vector<double> places2D;
    // Numbers the source files from 0 in the order they first appear, so that sentences of one
    // source share a document number.
    QHash<QString, int> documents;
    bool scored = false;
    // Both this and `aside` get an entry for every row, but they are handed to the result only if
    // at least one row had a value. A report without scores or set-aside sentences so leaves those
    // members of the result as they were.
    std::vector<double> silhouettes;
    bool anyAside = false;
    std::vector<Fragment> aside;
    size_t read = 0;
    eachRow(folder, sentencesName,
            {"cluster", "sentence_file", "source_file", "article_id", "sentence_index",
             "char_offset", "char_length", "x", "y", "silhouette", "text", "set_aside"},
            0, [&](const QStringList &row, size_t i) {
                // Counted before the early return below, so that the failure can state the table's
                // real length even when it is longer than the record says.
                read = i + 1;
                // The low 16 bits are all zero at rows 0, 65,536, 131,072 and so on. Asking at row
                // 0 lets a stop requested early end the reading before any sentence is kept.
                if ((i & 0xffff) == 0) {
                    stopped();
                }
                if (i >= expected) {
                    return; // counted, and refused below
                }
                // A blank cell is a sentence in no cluster, kept as -1; cluster 1 becomes label 0.
                const int label = row[0].isEmpty()
                                      ? -1
                                      : static_cast<int>(whole(row[0], folder, sentencesName)) - 1;
                // Labels run from 0 to k - 1: with k = 3 the cell "3" gives 2 and passes, "4"
                // gives 3 and is refused. The labels later index `sizes`, `byText` and the rows of
                // the centres, so none may get past this.
                if (label < -1 || label >= k) {
                    badFile(folder, sentencesName,
                            QStringLiteral("sentence %1 is in cluster %2 of %3")
                                .arg(i + 1)
                                .arg(row[0])
                                .arg(k));
                }
                data.kmeans.labels.push_back(label);
                ClusterReport::Sentence sentence;
                sentence.file = textOf(row[1], safe);
                sentence.source = textOf(row[2], safe);
                sentence.article = textOf(row[3], safe);
                // The place in the source is read only when the sentence has an index there. The
                // offset and length must then be numbers as well; otherwise the place keeps its
                // defaults.
                if (!row[4].isEmpty()) {
                    const auto known = documents.constFind(sentence.source);
                    sentence.place.document =
                        known != documents.cend()
                            ? *known
                            : documents.insert(sentence.source, documents.size()).value();
                    sentence.place.index = static_cast<int>(whole(row[4], folder, sentencesName));
                    sentence.place.offset = whole(row[5], folder, sentencesName);
                    sentence.place.length = whole(row[6], folder, sentencesName);
                }
                places2D.push_back(real(row[7], folder, sentencesName));
                places2D.push_back(real(row[8], folder, sentencesName));
                const std::optional<double> value = maybeReal(row[9], folder, sentencesName);
                // NaN holds the position of a sentence without a score, so that entry i still
                // belongs to sentence i.
                silhouettes.push_back(value.value_or(std::numeric_limits<double>::quiet_NaN()));
                scored = scored || value.has_value();
                sentence.text = textOf(row[10], safe);
                aside.push_back(fragmentNamed(row[11]));
                anyAside = anyAside || aside.back() != Fragment::None;
                opened.sentences.push_back(std::move(sentence));
            });
    // Refuses a table that is too long as well as one that is too short. After this the labels,
    // texts and places all have `expected` entries, and the loops below index them without
    // checking.
    if (read != expected) {
        badFile(folder, sentencesName,
                QStringLiteral("it has %1 sentences, the run's record %2")
                    .arg(read)
                    .arg(opened.run.sentences));
    }
    // The places were pushed as x, y, x, y, ..., which is read here as one row of two numbers for
    // each sentence.
    data.data2D = numeric::DenseRows::Map(places2D.data(), static_cast<Eigen::Index>(read), 2);
    if (scored) {
        data.sentence_silhouettes = std::move(silhouettes);
    }
    if (anyAside) {
        data.set_aside = std::move(aside);
    }

    stopped();
    const char *clustersName = ClusterReport::kClusters;
    // Reports written before clusters had names lack the last column.
    const std::vector<QStringList> clusters =
        table(folder, clustersName,
              {"cluster", "size", "silhouette", "keywords", "representative_1", "representative_2",
               "representative_3", "stability", "name"},
              1);
    if (static_cast<int>(clusters.size()) != k) {
        badFile(
            folder, clustersName,
            QStringLiteral("it has %1 clusters, the run's record %2").arg(clusters.size()).arg(k));
    }
    // Each cluster's sentences by their text: a representative is the first
    // of its text in its cluster not taken yet.
    std::vector<QMultiHash<QString, int>> byText(static_cast<size_t>(k));
    // Counted from the labels, to be held against the sizes the cluster table states. Sentences
    // with label -1 count for no cluster and cannot be representatives.
    std::vector<int> sizes(static_cast<size_t>(k), 0);
    for (size_t i = 0; i < expected; ++i) {
        if (const int label = data.kmeans.labels[i]; label >= 0) {
            ++sizes[static_cast<size_t>(label)];
            byText[static_cast<size_t>(label)].insert(opened.sentences[i].text,
                                                      static_cast<int>(i));
        }
    }
    for (int c = 0; c < k; ++c) {
        const QStringList &row = clusters[static_cast<size_t>(c)];
        ClusterData::Cluster cluster;
        // The rows must come in the order 1 to k, because the position of a row in the table is
        // taken as its label.
        if (whole(row[0], folder, clustersName) != c + 1) {
            badFile(folder, clustersName, QStringLiteral("row %1 is not cluster %1").arg(c + 1));
        }
        cluster.size = static_cast<int>(whole(row[1], folder, clustersName));
        if (cluster.size != sizes[static_cast<size_t>(c)]) {
            badFile(folder, clustersName,
                    QStringLiteral("cluster %1 has %2 sentences, %3 lists %4")
                        .arg(c + 1)
                        .arg(cluster.size)
                        .arg(QLatin1String(sentencesName))
                        .arg(sizes[static_cast<size_t>(c)]));
        }
        cluster.silhouette = maybeReal(row[2], folder, clustersName);
        cluster.keywords = textOf(row[3], safe).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Cells 4 to 6 hold up to three representatives, and the first blank one ends them.
        for (int r = 4; r < 7 && !row[r].isEmpty(); ++r) {
            QMultiHash<QString, int> &texts = byText[static_cast<size_t>(c)];
            const QList<int> found = texts.values(textOf(row[r], safe));
            if (found.isEmpty()) {
                badFile(folder, clustersName,
                        QStringLiteral("a representative of cluster %1 is no sentence of it")
                            .arg(c + 1));
            }
            // values() lists the last inserted first: the first in sentence order is last.
            const int sentence = *std::min_element(found.begin(), found.end());
            cluster.representatives.push_back(sentence);
            // Taken out so that a second representative with the same text finds the next
            // sentence. If sentences 4 and 9 of a cluster read alike and both represent it, the
            // first cell gives 4 and the second 9. Only this pair of text and number is removed.
            texts.remove(opened.sentences[static_cast<size_t>(sentence)].text, sentence);
        }
        cluster.stability = maybeReal(row[7], folder, clustersName);
        // eachRow() has made sure that a row has either all nine cells or, in a table without
        // names, eight.
        if (row.size() > 8) {
            cluster.name = textOf(row[8], safe).trimmed();
        }
        data.clusters.push_back(std::move(cluster));
    }

    // A report without this file is accepted and leaves the search curve empty.
    if (QFile::exists(folder.filePath(QLatin1String(ClusterReport::kSearch)))) {
        const char *searchName = ClusterReport::kSearch;
        // The record decides which header is required, so a curve with a standard_error column
        // that the record does not account for is refused, and so is the reverse.
        const bool sampled = opened.run.summary.search_sample > 0;
        QStringList header{"k", "silhouette", "inertia"};
        if (sampled) {
            header << QStringLiteral("standard_error");
        }
        for (const QStringList &row : table(folder, searchName, header)) {
            ClusterData::SearchPoint point;
            point.k = static_cast<int>(whole(row[0], folder, searchName));
            point.silhouette = real(row[1], folder, searchName);
            point.inertia = real(row[2], folder, searchName);
            point.error = sampled ? real(row[3], folder, searchName) : 0.0;
            data.search.push_back(point);
        }
    }

    if (QFile::exists(folder.filePath(QLatin1String(ClusterReport::kCrosstab)))) {
        stopped();
        data.crosstabs = readCrosstabs(folder, k, safe);
    }

    // Assigns only the summary part of the result; the labels, clusters and tables filled in above
    // are not touched.
    static_cast<ClusterSummary &>(data) = opened.run.summary;
    data.kmeans.seed = opened.run.seed.value_or(0);
    // The centres on the plot are their clusters' means there: the
    // projection is linear, and a centre is its cluster's mean.
    data.kmeans.centers.resize(k, 0);
    data.centers2D = numeric::DenseRows::Zero(k, 2);
    // Sums the places of each cluster's sentences, leaving out those in no cluster; the loop after
    // it divides by the sizes. Sentences at (1, 2) and (3, 4) give the centre (2, 3).
    for (size_t i = 0; i < expected; ++i) {
        if (const int label = data.kmeans.labels[i]; label >= 0) {
            data.centers2D.row(label) += data.data2D.row(static_cast<Eigen::Index>(i));
        }
    }
    for (int c = 0; c < k; ++c) {
        // A cluster without sentences keeps its centre at (0, 0) instead of being divided by zero.
        if (sizes[static_cast<size_t>(c)] > 0) {
            data.centers2D.row(c) /= sizes[static_cast<size_t>(c)];
        }
    }
    return opened;
}
