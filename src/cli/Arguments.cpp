// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"

#include "ArticleFields.h"
#include "Console.h"

#include <QCommandLineParser>

namespace cli {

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
    const QCommandLineOption fields(
        QStringLiteral("fields"),
        QStringLiteral("Comma-separated field keys (default %1).")
            .arg(ArticleFields::default_request_keys().join(QLatin1Char(','))),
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
    const QCommandLineOption resume(
        QStringLiteral("resume"),
        QStringLiteral("collect: carry on the unfinished collection of the same query in the "
                       "folder, fetching only the articles it lacks."));
    const QCommandLineOption retryMissing(
        QStringLiteral("retry-missing"),
        QStringLiteral("collect --resume: fetch again the articles whose PDF or sections an "
                       "earlier run could not have (a service that failed for a while)."));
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
    parser.addOptions({query, subject, fields, out, pdf, sections, maxHits, sleep, strict, resume,
                       retryMissing, verbose, pretokenized, penn, model});
    parseOrExit(parser, app);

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
    args.fields =
        (parser.isSet(fields) ? parser.value(fields)
                              : ArticleFields::default_request_keys().join(QLatin1Char(',')))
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
                                parser.isSet(pdf) || parser.isSet(sections) ||
                                parser.isSet(strict) || parser.isSet(resume) ||
                                parser.isSet(retryMissing);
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
        args.resume = parser.isSet(resume);
        args.retryMissing = parser.isSet(retryMissing);
        if (args.retryMissing && !args.resume) {
            usageError(parser, QStringLiteral("--retry-missing goes with --resume"));
        }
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

PlosSearch::Settings searchSettings(const Arguments &args, const PlosConfig &config)
{
    PlosSearch::Settings settings;
    settings.req_fields = args.fields;
    settings.custom_query = args.query;
    settings.subjects = args.subjects;
    settings.base_name = args.out;
    settings.sleep_time = args.sleep;
    settings.max_hits = args.maxHits;
    settings.config = config;
    settings.resume = args.resume;
    settings.retry_missing = args.retryMissing;
    return settings;
}

} // namespace cli
