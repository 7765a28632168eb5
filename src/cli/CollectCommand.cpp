// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectCommand.h"

#include "Console.h"
#include "CorpusManifest.h"
#include "NumberText.h"
#include "PlosSearch.h"
#include "WorkerThread.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace cli {

// Carries one collection from the check of its folder to the exit status. The engine works on a
// worker thread, and its signals, received in the context of app, fill the summary and the failure
// text and print the progress. They are connected before runToEnd, as the results come back
// through them alone. Standard output carries just the tab-separated status rows; notices and
// progress go to standard error. The status is 1 after a failure, 4 when pieces are missing under
// strict, and 0 otherwise.
int collect(QCoreApplication &app, const Arguments &args, const PlosConfig &config)
{
    if (!QFileInfo(args.search.base_name).isDir()) {
        throw std::invalid_argument(QStringLiteral("The corpus folder %1 does not exist")
                                        .arg(args.search.base_name)
                                        .toStdString());
    }
    EngineRun<PlosSearch> run(std::make_unique<PlosSearch>(searchSettings(args, config)));
    PlosSearch *engine = &run.engine();
    // Asked before the run starts, so the counts are those the earlier collection left.
    if (const std::optional<PlosSearch::Unfinished> earlier = engine->unfinished()) {
        print(stderr,
              args.search.resume
                  ? QStringLiteral("resuming: %1 of %2 articles collected\n")
                        .arg(earlier->collected)
                        .arg(earlier->planned)
                  : QStringLiteral("starting over: the folder holds an unfinished collection of "
                                   "this query (%1 of %2 articles); --resume carries it on\n")
                        .arg(earlier->collected)
                        .arg(earlier->planned));
    }
    if (!args.search.resume) {
        if (const CorpusManifest::Kept kept = CorpusManifest::kept_names(args.search.base_name);
            !kept.record.isEmpty()) {
            print(stderr, QStringLiteral("keeping the folder's earlier collection record as %1 "
                                         "and %2\n")
                              .arg(kept.record, kept.manifest));
        }
    }
    // The handlers write into these two by reference, and they are read after runToEnd has
    // returned.
    QString failure;
    CollectionSummary summary;
    QObject::connect(engine, &PlosSearch::signal_summary, &app,
                     [&summary](const CollectionSummary &s) { summary = s; });
    // Counted against what the run aims at: with --max-hits 31 of 143 hits,
    // "collected 31 of 31 (143 hits)".
    const std::optional<int> limit = args.search.max_hits;
    QObject::connect(engine, &PlosSearch::signal_total_hits, &app, [limit](int written, int total) {
        // With --max-hits 50 and 20 hits the aim is 20, the same as the total, so no bracketed hit
        // count follows.
        const int aim = limit ? std::min(*limit, total) : total;
        print(stderr,
              QStringLiteral("collected %1 of %2%3\n")
                  .arg(NumberText::grouped(written), NumberText::grouped(aim),
                       aim < total ? QStringLiteral(" (%1 hits)").arg(NumberText::grouped(total))
                                   : QString()));
    });
    QObject::connect(engine, &PlosSearch::signal_waiting, &app,
                     [](const QString &text) { print(stderr, text + QLatin1Char('\n')); });
    QObject::connect(engine, &PlosSearch::signal_status_row, &app, [](const StatusRow &row) {
        // Escaping control characters keeps a tab or newline inside an id or status from adding a
        // column or a row.
        print(stdout,
              QStringLiteral("%1\t%2\t%3\n")
                  .arg(QString::number(row.index), printable(row.clean_id), printable(row.status)));
    });
    QObject::connect(engine, &PlosSearch::signal_failed, &app,
                     [&failure](const QString &message) { failure = message; });
    runToEnd(app, run);
    // After a failure the summary is not printed, as it may never have been filled.
    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(failure));
        return 1;
    }
    print(stderr, summary.headline() + summary.details() + QLatin1Char('\n'));
    if (summary.missing > 0) {
        print(stderr, QStringLiteral("collect --resume --retry-missing asks for the missing pieces "
                                     "again\n"));
    }
    // Without strict, missing pieces still end with 0, and the hint above is the only sign of
    // them.
    return args.strict && summary.missing > 0 ? 4 : 0;
}

} // namespace cli
