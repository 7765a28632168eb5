// SPDX-License-Identifier: GPL-3.0-or-later
//
// morvane-cli: counts and collects PLOS research articles without a window,
// with the same engine and the same worker-thread wiring as the application.
//
//   morvane-cli count   [--query Q] [--subject PATH]... [--fields k1,k2,...]
//   morvane-cli collect --out DIR [--query Q] [--subject PATH]... [--fields ...]
//                       [--pdf] [--sections] [--max-hits N] [--sleep SECONDS] [--strict]
//   morvane-cli tag     [--pretokenized] [--penn] [--model DIR]   (text on standard input)
//   morvane-cli cluster SRC [--target DIR] [--output] [--pos ADJ,ADP,...] [--k N | --auto]
//                       [--max-features N] [--min-freq N] [--sentences FILE] [--vocabulary FILE]
//                       [--max-k K] [--seed N] [--json FILE]

#include "ClusterFiles.h"
#include "ExceptionHandler.h"
#include "FileIO.h"
#include "GetBaseNames.h"
#include "PlosConfig.h"
#include "PlosSearch.h"
#include "PosTagger.h"
#include "SentenceFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The collection tab's fields at start-up: Title and Abstract ticked.
const char kDefaultFields[] = "title,abstract,abstract_primary_display";

struct Arguments
{
    QString command;
    QString query;
    QStringList subjects;
    QStringList fields;
    QString out;
    std::optional<int> maxHits;
    double sleep = 5;
    bool verbose = false;
    bool strict = false;
    bool pretokenized = false;
    bool penn = false;
    QString model;
};

struct ClusterArguments
{
    QString source;
    QString target;
    bool output = false;
    QStringList pos = {"ADJ", "ADP", "CONJ", "NOUN", "PRON", "ADV", "VERB"};
    int k = 2;
    bool automatic = true;
    int maxFeatures = -1;
    int minFreq = 1;
    QString sentencesFile;
    QString vocabularyFile;
    std::optional<int> maxK;
    std::optional<std::uint64_t> seed;
    QString json;
    QString model;
};

const char kNoClusters[] =
    "The current settings could not produce clusters. Try increasing the max features or "
    "decreasing the min frequency. ";

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

[[noreturn]] void usageError(const QCommandLineParser &parser, const QString &problem)
{
    print(stderr, QStringLiteral("morvane-cli: %1\n\n%2").arg(problem, parser.helpText()));
    std::exit(2);
}

Arguments parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Counts or collects PLOS research articles.\n\n"
        "  count    print the number of matching articles\n"
        "  collect  write the matching articles into a corpus folder\n"
        "  tag      split standard input into sentences and tag its words\n"
        "  cluster  cluster the sentences of a folder (morvane-cli cluster --help)"));
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("count, collect, tag or cluster"));
    const QCommandLineOption query(QStringLiteral("query"),
                                   QStringLiteral("A query in the service's own syntax."),
                                   QStringLiteral("Q"));
    const QCommandLineOption subject(QStringLiteral("subject"),
                                     QStringLiteral("A subject path to search in; may repeat."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption fields(QStringLiteral("fields"),
                                    QStringLiteral("Comma-separated field keys (default %1).")
                                        .arg(QLatin1String(kDefaultFields)),
                                    QStringLiteral("KEYS"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("The corpus folder (collect)."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Also download each article's PDF."));
    const QCommandLineOption sections(
        QStringLiteral("sections"),
        QStringLiteral("Also cut each article's full text into sections."));
    const QCommandLineOption maxHits(QStringLiteral("max-hits"),
                                     QStringLiteral("Collect at most N articles."),
                                     QStringLiteral("N"));
    const QCommandLineOption sleep(QStringLiteral("sleep"),
                                   QStringLiteral("Pause after each page, in seconds (default 5)."),
                                   QStringLiteral("SECONDS"));
    const QCommandLineOption strict(
        QStringLiteral("strict"),
        QStringLiteral("collect: exit with status 4 when a PDF or the sections of an article "
                       "could not be written."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Write full failure reports."));
    const QCommandLineOption pretokenized(
        QStringLiteral("pretokenized"),
        QStringLiteral("tag: read one sentence a line, tokens separated by tabs; write their tags "
                       "the same way."));
    const QCommandLineOption penn(
        QStringLiteral("penn"),
        QStringLiteral("tag: write the fine tags instead of the coarse ones."));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("tag: the tagger's model folder."),
                                   QStringLiteral("DIR"));
    parser.addOptions({query, subject, fields, out, pdf, sections, maxHits, sleep, strict, verbose,
                       pretokenized, penn, model});
    parser.addHelpOption();
    if (!parser.parse(app.arguments())) {
        usageError(parser, parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        std::exit(0);
    }

    Arguments args;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 ||
        !QStringList{QStringLiteral("count"), QStringLiteral("collect"), QStringLiteral("tag")}
             .contains(positional[0])) {
        usageError(parser, QStringLiteral("say count, collect, tag or cluster"));
    }
    args.command = positional[0];
    args.query = parser.value(query);
    args.subjects = parser.values(subject);
    args.fields = (parser.isSet(fields) ? parser.value(fields) : QLatin1String(kDefaultFields))
                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &key : args.fields) {
        key = key.trimmed();
    }
    if (parser.isSet(pdf)) {
        args.fields << QStringLiteral("pdf");
    }
    if (parser.isSet(sections)) {
        args.fields << QStringLiteral("auto");
    }
    args.verbose = parser.isSet(verbose);
    const bool searchOptions = parser.isSet(query) || parser.isSet(subject) || parser.isSet(fields);
    const bool collectOptions = parser.isSet(out) || parser.isSet(maxHits) || parser.isSet(sleep) ||
                                parser.isSet(pdf) || parser.isSet(sections) || parser.isSet(strict);
    const bool tagOptions = parser.isSet(pretokenized) || parser.isSet(penn) || parser.isSet(model);
    if (args.command == QLatin1String("tag")) {
        if (searchOptions || collectOptions) {
            usageError(parser, QStringLiteral("tag takes only --pretokenized, --penn and --model"));
        }
        args.pretokenized = parser.isSet(pretokenized);
        args.penn = parser.isSet(penn);
        args.model = parser.value(model);
        return args;
    }
    if (tagOptions) {
        usageError(parser, QStringLiteral("--pretokenized, --penn and --model go with tag"));
    }
    if (args.command == QLatin1String("collect")) {
        args.out = parser.value(out);
        args.strict = parser.isSet(strict);
        if (args.out.isEmpty()) {
            usageError(parser, QStringLiteral("collect needs --out DIR"));
        }
        if (parser.isSet(maxHits)) {
            bool ok = false;
            const int n = parser.value(maxHits).toInt(&ok);
            if (!ok || n < 0) {
                usageError(parser, QStringLiteral("--max-hits takes a whole number of 0 or more"));
            }
            args.maxHits = n;
        }
        if (parser.isSet(sleep)) {
            bool ok = false;
            args.sleep = parser.value(sleep).toDouble(&ok);
            if (!ok || args.sleep < 0) {
                usageError(parser, QStringLiteral("--sleep takes a number of seconds, 0 or more"));
            }
        }
    } else if (collectOptions) {
        usageError(parser, QStringLiteral("count takes only --query, --subject and --fields"));
    }
    return args;
}

// Runs the engine's main() on a worker thread until one of `endSignals` asks
// the thread to quit: the wiring the application's tabs give their jobs.
template <class Engine, class... EndSignals>
void runOnWorkerThread(QCoreApplication &app, Engine *engine, EndSignals... endSignals)
{
    QThread thread;
    engine->moveToThread(&thread);
    (QObject::connect(engine, endSignals, &thread, &QThread::quit), ...);
    QObject::connect(&thread, &QThread::started, engine, &Engine::main);
    QObject::connect(&thread, &QThread::finished, &app, &QCoreApplication::quit);
    thread.start();
    QCoreApplication::exec();
    thread.wait();
}

int count(const Arguments &args, const PlosConfig &config)
{
    PlosSearch engine(args.fields, args.query, args.subjects, {}, QString(), 5,
                      QStringLiteral("json"), std::nullopt, config);
    print(stdout, QStringLiteral("%1\n").arg(engine.get_total_hits()));
    return 0;
}

// Runs a collection on a worker thread, wired as the collection tab wires it.
int collect(QCoreApplication &app, const Arguments &args, const PlosConfig &config)
{
    if (!QFileInfo(args.out).isDir()) {
        throw std::invalid_argument(
            QStringLiteral("The corpus folder %1 does not exist").arg(args.out).toStdString());
    }
    auto engine = std::make_unique<PlosSearch>(args.fields, args.query, args.subjects,
                                               PlosSearch::SearchParameters(), args.out, args.sleep,
                                               QStringLiteral("json"), args.maxHits, config);
    QString failure;
    CollectionSummary summary;
    QObject::connect(engine.get(), &PlosSearch::signal_summary, &app,
                     [&summary](const CollectionSummary &s) { summary = s; });
    QObject::connect(
        engine.get(), &PlosSearch::signal_total_hits, &app, [](int written, int total) {
            print(stderr, QStringLiteral("collected %1 of %2\n").arg(written).arg(total));
        });
    QObject::connect(engine.get(), &PlosSearch::signal_status_row, &app, [](const StatusRow &row) {
        print(stdout, QStringLiteral("%1\t%2\t%3\n").arg(row.index).arg(row.clean_id, row.status));
    });
    QObject::connect(engine.get(), &PlosSearch::signal_failed, &app,
                     [&failure](const QString &message) { failure = message; });
    runOnWorkerThread(app, engine.get(), &PlosSearch::signal_finished, &PlosSearch::signal_failed);
    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(failure));
        return 1;
    }
    print(stderr, summary.headline() + summary.details() + QLatin1Char('\n'));
    return args.strict && summary.missing > 0 ? 4 : 0;
}

// Tags standard input: one line per sentence, "word/TAG" tokens separated
// by blanks; or, pretokenized, one sentence a line with tab-separated tokens
// in and tab-separated tags out.
int tag(const Arguments &args)
{
    const QString folder = args.model.isEmpty()
                               ? GetBaseNames(GetBaseNames::sourceFolderForThisProgram())
                                     .resource_path(QStringLiteral("en_tagger"))
                               : args.model;
    const PosTagger tagger = PosTagger::load(folder);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot read standard input");
    }
    const auto label = [&](const PosTagger::Tag fine, const QString &coarse) {
        return args.penn ? tagger.model().tagName(fine) : coarse;
    };
    QString output;
    const QString text = QString::fromUtf8(in.readAll());
    if (args.pretokenized) {
        QStringList lines = text.split(QLatin1Char('\n'));
        if (lines.back().isEmpty()) {
            lines.removeLast(); // the final line break ends the last line
        }
        for (const QString &line : lines) {
            const QStringList tokens =
                line.isEmpty() ? QStringList() : line.split(QLatin1Char('\t'));
            const std::vector<PosTagger::Tag> tags = tagger.tag_tokens(tokens);
            const QStringList coarse = tagger.coarse_tags(tokens, tags);
            QStringList labels;
            for (int i = 0; i < tokens.size(); ++i) {
                labels << label(tags[static_cast<size_t>(i)], coarse[i]);
            }
            output += labels.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        print(stdout, output);
        return 0;
    }
    for (const PosTagger::Sentence &sentence : tagger.sentences(text)) {
        QStringList words;
        for (const PosTagger::Token &token : sentence.tokens) {
            words << token.text + QLatin1Char('/') + label(token.tag, token.coarse);
        }
        output += words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    print(stdout, output);
    return 0;
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

ClusterArguments parseCluster(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Clusters the sentences of the .txt files below SRC."));
    parser.addPositionalArgument(QStringLiteral("cluster"), QStringLiteral("the command"));
    parser.addPositionalArgument(QStringLiteral("SRC"), QStringLiteral("the source folder"));
    const QCommandLineOption target(QStringLiteral("target"),
                                    QStringLiteral("Folder for the cluster folders."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the cluster folders."));
    const QCommandLineOption pos(QStringLiteral("pos"),
                                 QStringLiteral("Parts of speech to count (default all seven)."),
                                 QStringLiteral("TAGS"));
    const QCommandLineOption k(QStringLiteral("k"), QStringLiteral("Number of clusters."),
                               QStringLiteral("N"));
    const QCommandLineOption automatic(QStringLiteral("auto"),
                                       QStringLiteral("Find the number of clusters (default)."));
    const QCommandLineOption maxFeatures(QStringLiteral("max-features"),
                                         QStringLiteral("Largest vocabulary (-1: no limit)."),
                                         QStringLiteral("N"));
    const QCommandLineOption minFreq(
        QStringLiteral("min-freq"),
        QStringLiteral("A word must occur more often than this (default 1)."), QStringLiteral("N"));
    const QCommandLineOption sentences(
        QStringLiteral("sentences"),
        QStringLiteral("Sentence files of an earlier run, one path a line."),
        QStringLiteral("FILE"));
    const QCommandLineOption vocabulary(
        QStringLiteral("vocabulary"),
        QStringLiteral("Vocabulary of an earlier run, word<TAB>count lines."),
        QStringLiteral("FILE"));
    const QCommandLineOption maxK(QStringLiteral("max-k"),
                                  QStringLiteral("Largest k the search tries."),
                                  QStringLiteral("K"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("Seed of the final k-means."), QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Write the result as JSON."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("The tagger's model folder."),
                                   QStringLiteral("DIR"));
    parser.addOptions({target, output, pos, k, automatic, maxFeatures, minFreq, sentences,
                       vocabulary, maxK, seed, json, model});
    parser.addHelpOption();
    if (!parser.parse(app.arguments())) {
        usageError(parser, parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        std::exit(0);
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        usageError(parser, QStringLiteral("cluster takes one source folder"));
    }
    ClusterArguments args;
    args.source = positional[1];
    args.target = parser.value(target);
    args.output = parser.isSet(output);
    if (args.output && args.target.isEmpty()) {
        usageError(parser, QStringLiteral("--output needs --target DIR"));
    }
    if (args.output && ClusterFiles::target_inside_source(args.source, args.target)) {
        usageError(parser,
                   QStringLiteral("The target folder must not lie inside the source folder. "));
    }
    if (parser.isSet(pos)) {
        args.pos = parser.value(pos).toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QStringList known{"ADJ", "ADP", "CONJ", "NOUN", "PRON", "ADV", "VERB"};
        for (const QString &tag : qAsConst(args.pos)) {
            if (!known.contains(tag)) {
                usageError(parser,
                           QStringLiteral("--pos takes %1").arg(known.join(QLatin1Char(','))));
            }
        }
    }
    if (parser.isSet(k) && parser.isSet(automatic)) {
        usageError(parser, QStringLiteral("say --k N or --auto, not both"));
    }
    if (parser.isSet(k)) {
        const std::optional<int> value = wholeNumber(parser.value(k));
        if (!value || *value < 1) {
            usageError(parser, QStringLiteral("--k takes a whole number of 1 or more"));
        }
        args.k = *value;
        args.automatic = false;
    }
    const auto number = [&](const QCommandLineOption &option, int minimum, const char *what) {
        const std::optional<int> value = wholeNumber(parser.value(option));
        if (!value || *value < minimum) {
            usageError(parser, QStringLiteral("%1 takes a whole number of %2 or more")
                                   .arg(QLatin1String(what))
                                   .arg(minimum));
        }
        return *value;
    };
    if (parser.isSet(maxFeatures)) {
        args.maxFeatures = number(maxFeatures, -1, "--max-features");
    }
    if (parser.isSet(minFreq)) {
        args.minFreq = number(minFreq, 0, "--min-freq");
    }
    if (parser.isSet(maxK)) {
        args.maxK = number(maxK, 2, "--max-k");
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        args.seed = parser.value(seed).toULongLong(&ok);
        if (!ok) {
            usageError(parser, QStringLiteral("--seed takes a whole number"));
        }
    }
    args.sentencesFile = parser.value(sentences);
    args.vocabularyFile = parser.value(vocabulary);
    args.json = parser.value(json);
    args.model = parser.value(model);
    return args;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    lines.removeAll(QString());
    return lines;
}

WordCounter readVocabulary(const QString &path)
{
    WordCounter counter;
    for (const QString &line : readLines(path)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const long long count = fields.size() == 2 ? fields[1].toLongLong(&ok) : 0;
        if (!ok) {
            throw std::runtime_error(
                QStringLiteral("%1: not a word<TAB>count line: %2").arg(path, line).toStdString());
        }
        counter.add(fields[0], count);
    }
    return counter;
}

QJsonArray pairs(const numeric::DenseRows &points)
{
    QJsonArray rows;
    for (Eigen::Index i = 0; i < points.rows(); ++i) {
        rows.append(QJsonArray{points(i, 0), points.cols() > 1 ? points(i, 1) : 0.0});
    }
    return rows;
}

void writeJson(const QString &path, const ClusterData &data, const QStringList &sentences,
               const WordCounter &vocabulary)
{
    QJsonObject result;
    result.insert(QStringLiteral("k"), static_cast<int>(data.kmeans.centers.rows()));
    result.insert(QStringLiteral("seed"), QString::number(data.kmeans.seed));
    result.insert(QStringLiteral("silhouette"),
                  data.silhouette ? QJsonValue(*data.silhouette) : QJsonValue());
    QJsonArray labels;
    for (const int label : data.kmeans.labels) {
        labels.append(label);
    }
    result.insert(QStringLiteral("labels"), labels);
    result.insert(QStringLiteral("data2D"), pairs(data.data2D));
    result.insert(QStringLiteral("centers2D"), pairs(data.centers2D));
    result.insert(QStringLiteral("sentences"), QJsonArray::fromStringList(sentences));
    QJsonArray words;
    for (const auto &[word, count] : vocabulary.items()) {
        words.append(QJsonArray{word, static_cast<double>(count)});
    }
    result.insert(QStringLiteral("vocabulary"), words);
    FileIO::writeBytesAtomic(path, QJsonDocument(result).toJson(QJsonDocument::Indented));
}

// Runs a clustering on a worker thread, wired as the clustering tab wires it.
int cluster(QCoreApplication &app, const ClusterArguments &args)
{
    std::optional<QStringList> sentences;
    if (!args.sentencesFile.isEmpty()) {
        sentences = readLines(args.sentencesFile);
    }
    std::optional<WordCounter> vocabulary;
    if (!args.vocabularyFile.isEmpty()) {
        vocabulary = readVocabulary(args.vocabularyFile);
    }
    const auto on = [&args](const char *tag) { return args.pos.contains(QLatin1String(tag)); };
    auto engine = std::make_unique<ClusterFiles>(
        args.source, sentences, vocabulary, args.target, on("ADJ"), on("ADP"), on("CONJ"),
        on("NOUN"), on("PRON"), on("ADV"), on("VERB"), args.k, args.automatic, args.maxFeatures,
        args.minFreq, args.output, args.model);
    engine->set_max_k(args.maxK);
    engine->set_seed(args.seed);

    QStringList sentPaths = sentences.value_or(QStringList());
    // The run's sentence files stay until the command ends.
    SentenceFolderHold sentenceFolder;
    QObject::connect(engine.get(), &ClusterFiles::signal_sentence_folder, &app,
                     [&sentenceFolder](const SentenceFolderHold &f) { sentenceFolder = f; });
    QObject::connect(engine.get(), &ClusterFiles::signal_skipped_files, &app,
                     [](const QStringList &files) {
                         for (const QString &file : files) {
                             print(stderr, QStringLiteral("skipped %1\n").arg(file));
                         }
                     });
    WordCounter words;
    std::optional<ClusterData> result;
    bool noClusters = false;
    QString failure;
    QObject::connect(engine.get(), &ClusterFiles::signal_processing_exact, &app,
                     [](int done, int total) {
                         print(stderr, QStringLiteral("documents %1 of %2\n").arg(done).arg(total));
                     });
    QObject::connect(
        engine.get(), &ClusterFiles::signal_search_progress, &app,
        [](int k, int max_k, int best_k, double best) {
            print(stderr,
                  QStringLiteral("trying k = %1 of %2 (best so far k = %3, silhouette %4)\n")
                      .arg(k)
                      .arg(max_k - 1)
                      .arg(best_k)
                      .arg(best, 0, 'f', 4));
        });
    QObject::connect(engine.get(), &ClusterFiles::signal_sent_paths, &app,
                     [&sentPaths](const QStringList &p) { sentPaths = p; });
    QObject::connect(engine.get(), &ClusterFiles::signal_vocabulary, &app,
                     [&words](const WordCounter &w) { words = w; });
    QObject::connect(engine.get(), &ClusterFiles::signal_cluster_size, &app,
                     [](int k) { print(stderr, QStringLiteral("clusters: %1\n").arg(k)); });
    QObject::connect(engine.get(), &ClusterFiles::signal_cluster_data, &app,
                     [&result](const ClusterData &d) { result = d; });
    QObject::connect(engine.get(), &ClusterFiles::signal_error, &app,
                     [&noClusters] { noClusters = true; });
    QObject::connect(engine.get(), &ClusterFiles::signal_failed, &app,
                     [&failure](const QString &m) { failure = m; });
    runOnWorkerThread(app, engine.get(), &ClusterFiles::signal_finished,
                      &ClusterFiles::signal_error, &ClusterFiles::signal_failed);

    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(failure));
        return 1;
    }
    if (noClusters) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(QLatin1String(kNoClusters)));
        return 3;
    }
    if (result && !args.json.isEmpty()) {
        writeJson(args.json, *result, sentPaths, words);
    }
    if (result) {
        print(stderr, QStringLiteral("clustered %1 sentences into %2 clusters\n")
                          .arg(result->kmeans.labels.size())
                          .arg(result->kmeans.centers.rows()));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-cli"));
    if (app.arguments().value(1) == QLatin1String("cluster")) {
        const ClusterArguments clusterArgs = parseCluster(app);
        SentenceFolder::removeStale();
        const ExceptionHandler failureHook([](const QString &) {});
        try {
            return cluster(app, clusterArgs);
        } catch (const std::exception &e) {
            print(stderr, QStringLiteral("morvane-cli: %1\n").arg(QString::fromUtf8(e.what())));
            return 1;
        }
    }
    const Arguments args = parse(app);
    // Failures are summed up in one line; --verbose adds the full report.
    const ExceptionHandler failureHook([verbose = args.verbose](const QString &report) {
        if (verbose) {
            print(stderr, report);
        }
    });
    try {
        if (args.command == QLatin1String("tag")) {
            return tag(args);
        }
        const PlosConfig config = PlosConfig::fromEnvironment();
        return args.command == QLatin1String("count") ? count(args, config)
                                                      : collect(app, args, config);
    } catch (const std::exception &e) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
