// SPDX-License-Identifier: GPL-3.0-or-later
//
// morvane-cli: counts and collects PLOS research articles without a window,
// with the same engine and the same worker-thread wiring as the application.
//
//   morvane-cli count   [--query Q] [--subject PATH]... [--fields k1,k2,...]
//   morvane-cli collect --out DIR [--query Q] [--subject PATH]... [--fields ...]
//                       [--pdf] [--sections] [--max-hits N] [--sleep SECONDS]

#include "ExceptionHandler.h"
#include "PlosConfig.h"
#include "PlosSearch.h"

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
                       "  collect  write the matching articles into a corpus folder"));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("count or collect"));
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
    parser.addOptions({query, subject, fields, out, pdf, sections, maxHits, sleep, verbose});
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
        (positional[0] != QLatin1String("count") && positional[0] != QLatin1String("collect"))) {
        usageError(parser, QStringLiteral("say count or collect"));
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
    } else if (parser.isSet(out) || parser.isSet(maxHits) || parser.isSet(sleep) ||
               parser.isSet(pdf) || parser.isSet(sections)) {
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
        const PlosConfig config = PlosConfig::fromEnvironment();
        return args.command == QLatin1String("count") ? count(args, config)
                                                      : collect(app, args, config);
    } catch (const std::exception &e) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
