// SPDX-License-Identifier: GPL-3.0-or-later
//
// morvane-cli: counts and collects PLOS research articles without a window,
// with the same engine and the same worker-thread wiring as the application.
//
//   morvane-cli count   [--query Q] [--subject PATH]... [--fields k1,k2,...]
//   morvane-cli collect --out DIR [--query Q] [--subject PATH]... [--fields ...]
//                       [--pdf] [--sections] [--max-hits N] [--sleep SECONDS]
//   morvane-cli tag     [--pretokenized] [--penn] [--model DIR]   (text on standard input)

#include "ExceptionHandler.h"
#include "GetBaseNames.h"
#include "PlosConfig.h"
#include "PlosSearch.h"
#include "PosTagger.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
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
    bool pretokenized = false;
    bool penn = false;
    QString model;
};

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
    parser.setApplicationDescription(
        QStringLiteral("Counts or collects PLOS research articles.\n\n"
                       "  count    print the number of matching articles\n"
                       "  collect  write the matching articles into a corpus folder\n"
                       "  tag      split standard input into sentences and tag its words"));
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("count, collect or tag"));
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
    parser.addOptions({query, subject, fields, out, pdf, sections, maxHits, sleep, verbose,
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
        usageError(parser, QStringLiteral("say count, collect or tag"));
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
                                parser.isSet(pdf) || parser.isSet(sections);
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
    QThread thread;
    QString failure;
    QObject::connect(
        engine.get(), &PlosSearch::signal_total_hits, &app, [](int written, int total) {
            print(stderr, QStringLiteral("collected %1 of %2\n").arg(written).arg(total));
        });
    QObject::connect(engine.get(), &PlosSearch::signal_status_row, &app, [](const StatusRow &row) {
        print(stdout, QStringLiteral("%1\t%2\t%3\n").arg(row.index).arg(row.clean_id, row.status));
    });
    QObject::connect(engine.get(), &PlosSearch::signal_failed, &app,
                     [&failure](const QString &message) { failure = message; });
    engine->moveToThread(&thread);
    QObject::connect(engine.get(), &PlosSearch::signal_finished, &thread, &QThread::quit);
    QObject::connect(engine.get(), &PlosSearch::signal_failed, &thread, &QThread::quit);
    QObject::connect(&thread, &QThread::started, engine.get(), &PlosSearch::main);
    QObject::connect(&thread, &QThread::finished, &app, &QCoreApplication::quit);
    thread.start();
    QCoreApplication::exec();
    thread.wait();
    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(failure));
        return 1;
    }
    return 0;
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-cli"));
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
