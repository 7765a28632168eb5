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
//   morvane-cli edit    REPORT [--name N=TEXT]... [--merge N,M,...]... [--split N[:PARTS]]...
//                       [--seed N] [--model DIR]
//   morvane-cli import  XML_FOLDER --out DIR [--fields k1,k2,...]

#include "Arguments.h"
#include "ClusterCommand.h"
#include "CollectCommand.h"
#include "Console.h"
#include "CountCommand.h"
#include "EditCommand.h"
#include "ExceptionHandler.h"
#include "ImportCommand.h"
#include "PlosConfig.h"
#include "SentenceFolder.h"
#include "TagCommand.h"

#include <QCoreApplication>

#include <exception>

using namespace cli;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(APP_VERSION));
    // The commands with options of their own: a failure is one line.
    const auto quietly = [](const auto &run) {
        const ExceptionHandler failureHook([](const QString &) {});
        try {
            return run();
        } catch (const std::exception &e) {
            print(stderr, QStringLiteral("morvane-cli: %1\n").arg(QString::fromUtf8(e.what())));
            return 1;
        }
    };
    const QString command = app.arguments().value(1);
    if (command == QLatin1String("cluster")) {
        const ClusterArguments clusterArgs = parseCluster(app);
        SentenceFolder::removeStale();
        return quietly([&] { return cluster(app, clusterArgs); });
    }
    if (command == QLatin1String("edit")) {
        const EditArguments editArgs = parseEdit(app);
        return quietly([&] { return edit(editArgs); });
    }
    if (command == QLatin1String("import")) {
        const ImportArguments importArgs = parseImport(app);
        return quietly([&] { return import(app, importArgs); });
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
