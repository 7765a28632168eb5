// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportCommand.h"

#include "ArticleImport.h"
#include "Console.h"
#include "NumberText.h"
#include "ProgressLine.h"
#include "TerminationSignals.h"
#include "WorkerThread.h"

#include <QCommandLineParser>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace cli {

namespace {

// Skipped files beyond this many are counted, not each named: import.csv
// lists them all.
constexpr int kSkippedShown = 20;

} // namespace

// Imports a folder of article files into a corpus folder. parseImport returns only with a source,
// a target and fields the engine offers; import passes them to an engine on a worker thread and
// connects its signals before runToEnd. The handlers leave the skip count, summary, failure text
// and signal number in locals of import, which are read once the run is over. Messages go to
// standard error. The status is 1 after a failure, one made from the signal when a signal ended
// the run, and 0 otherwise.
ImportArguments parseImport(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Turns a folder of PLOS article XML files (one article a file, as the bulk corpus "
        "comes; sub-folders are read too) into a corpus folder as a collection writes one: "
        "a file per article and field, the sections under auto/, manifest.csv, "
        "collection.json and import.csv (every file taken, and why one was skipped). Run "
        "again on the same folders, it carries on where it stopped."));
    parser.addPositionalArgument(QStringLiteral("import"), QStringLiteral("the command"));
    parser.addPositionalArgument(QStringLiteral("XML_FOLDER"),
                                 QStringLiteral("the folder of article files"));
    parser.addOption({QStringLiteral("out"),
                      QStringLiteral("The corpus folder (made when missing)."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("fields"),
                      QStringLiteral("The fields to write (default: all, %1).")
                          .arg(ArticleImport::offered_fields().join(QLatin1Char(','))),
                      QStringLiteral("k1,k2,...")});
    parseOrExit(parser, app);
    const QStringList positional = parser.positionalArguments();
    // The word import counts as the first positional argument, so two of them mean one folder.
    if (positional.size() != 2 || positional[1].isEmpty()) {
        usageError(parser, QStringLiteral("import takes one folder of article files"));
    }
    // An option that was not given has an empty value, so this catches a missing --out as well as
    // an empty one.
    if (parser.value(QStringLiteral("out")).isEmpty()) {
        usageError(parser, QStringLiteral("say where the corpus goes: --out DIR"));
    }
    // Starts with all the fields; --fields replaces the list instead of adding to it.
    ImportArguments args{positional[1], parser.value(QStringLiteral("out")),
                         ArticleImport::offered_fields()};
    if (parser.isSet(QStringLiteral("fields"))) {
        args.fields = parser.value(QStringLiteral("fields")).split(QLatin1Char(','));
        const QStringList offered = ArticleImport::offered_fields();
        for (const QString &field : args.fields) {
            // Each name has to match exactly, case and spaces included, since the pieces are not
            // trimmed.
            if (!offered.contains(field)) {
                usageError(parser, QStringLiteral("--fields: an import writes no field \"%1\"; "
                                                  "it writes %2")
                                       .arg(field, offered.join(QLatin1Char(','))));
            }
        }
    }
    return args;
}

int import(QCoreApplication &app, const ImportArguments &args)
{
    EngineRun<ArticleImport> run(std::make_unique<ArticleImport>(
        ArticleImport::Settings{args.source, args.corpus, args.fields}));
    ArticleImport *engine = &run.engine();
    // Tells the progress line whether standard error is a terminal or goes to a file or pipe.
    ProgressLine progress(isatty(fileno(stderr)) != 0);
    QObject::connect(engine, &ArticleImport::signal_progress, &app, [&progress](int done, int all) {
        progress.show(QStringLiteral("imported %1 of %2 files")
                          .arg(NumberText::grouped(done), NumberText::grouped(all)),
                      ProgressLine::Clock::now(), done == all);
    });
    int skipped = 0;
    QObject::connect(
        engine, &ArticleImport::signal_skipped, &app,
        [&](const QString &file, const QString &reason) {
            // Counts every skipped file, shown or not, because the closing line needs the total:
            // 23 skipped files give 20 messages and "and 3 more skipped".
            if (++skipped <= kSkippedShown) {
                // Ends the progress line first, so the message does not run into it.
                progress.finish();
                print(stderr,
                      QStringLiteral("skipped %1: %2\n").arg(printable(file), printable(reason)));
            }
        });
    ArticleImport::Summary summary;
    QObject::connect(engine, &ArticleImport::signal_summary, &app,
                     [&summary](const ArticleImport::Summary &s) { summary = s; });
    QString failure;
    QObject::connect(engine, &ArticleImport::signal_failed, &app,
                     [&failure](const QString &message) { failure = message; });
    // 0 means that no signal came; signal numbers are positive.
    int endedBy = 0;
    // Made before the run starts and in scope until the function returns, so a signal during the
    // run reaches the handler below.
    const TerminationSignals termination(nullptr, QByteArrayLiteral("morvane-cli"));
    QObject::connect(&termination, &TerminationSignals::signal_received, &app,
                     [&endedBy, engine](int signal) {
                         endedBy = signal;
                         // Asks the engine to stop and no more: the run still ends through
                         // runToEnd, and the summary of what was done is printed.
                         engine->stop_running();
                     });
    runToEnd(app, run);
    progress.finish();
    // Looked at before endedBy, so a failure gives status 1 even when a signal came as well.
    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(failure));
        return 1;
    }
    if (skipped > kSkippedShown) {
        print(stderr, QStringLiteral("… and %1 more skipped\n")
                          .arg(NumberText::grouped(skipped - kSkippedShown)));
    }
    print(stderr, ArticleImport::headline(summary) + QLatin1Char('\n'));
    if (endedBy > 0) {
        print(stderr, QStringLiteral("morvane-cli: stopped by signal %1; the same command "
                                     "carries on\n")
                          .arg(endedBy));
        return TerminationSignals::exitStatus(endedBy);
    }
    return 0;
}

} // namespace cli
