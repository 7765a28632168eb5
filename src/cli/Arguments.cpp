// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"

#include "ArticleFields.h"
#include "Console.h"
#include "OptionTable.h"

#include <QCommandLineParser>

#include <algorithm>

namespace cli {

// Turns the command line of count, collect and tag into one Arguments value, and joins that
// value's search part with a PlosConfig for the search code. Each option is registered in a table
// together with a small setter; the parser then reads the command line, the combination of command
// and options is checked, and only then do the setters fill the result. The checks therefore ask
// the parser which options are present, since the result still holds its defaults. They also count
// on a usage error not returning.
Arguments parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Counts and collects PLOS research articles, and clusters the sentences of a "
        "corpus.\n\n"
        "  count    print the number of matching articles\n"
        "  collect  write the matching articles into a corpus folder\n"
        "  tag      split standard input into sentences and tag its words\n"
        "  cluster  cluster the sentences of a folder (morvane-cli cluster --help)\n"
        "  edit     name, merge and split the clusters of a report (morvane-cli edit --help)\n"
        "  import   make a corpus folder of article XML files (morvane-cli import --help)"));
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("count, collect, tag, cluster, edit or import"));
    OptionTable<Arguments> options;
    // Spares the calls below the conversion of the name; set stays generic because every lambda
    // passed in has its own type.
    const auto flag = [&options](const char *name, const QString &description, auto set) {
        options.flag(QLatin1String(name), description, set);
    };
    options.value(QStringLiteral("query"), QStringLiteral("A query in the service's own syntax."),
                  QStringLiteral("Q"), [](Arguments &args, const QString &value) {
                      args.search.custom_query = value;
                      // A setter answers with an empty optional when it accepts the value, or with
                      // the message that says what is wrong with it.
                      return std::optional<QString>();
                  });
    options.value(QStringLiteral("subject"),
                  QStringLiteral("A subject path to search in; may repeat."),
                  QStringLiteral("PATH"), [](Arguments &args, const QString &value) {
                      // Appended, not assigned, so that a repeated --subject adds a path instead
                      // of replacing the one before.
                      args.search.subjects << value;
                      return std::optional<QString>();
                  });
    options.value(QStringLiteral("fields"),
                  QStringLiteral("Comma-separated field keys (default %1).")
                      .arg(ArticleFields::default_request_keys().join(QLatin1Char(','))),
                  QStringLiteral("KEYS"), [](Arguments &args, const QString &value) {
                      // Replaces the default keys that are already in the list. --pdf and
                      // --sections append to this same list, so this setter has to run before
                      // theirs or their entries would be lost; it is registered ahead of them.
                      args.search.req_fields.clear();
                      // Empty parts are dropped and spaces trimmed: "id, title," gives "id" and
                      // "title". A value of commas alone leaves the list empty.
                      for (const QString &key : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                          args.search.req_fields << key.trimmed();
                      }
                      return std::optional<QString>();
                  });
    options.value(QStringLiteral("out"), QStringLiteral("The corpus folder (collect)."),
                  QStringLiteral("DIR"), [](Arguments &args, const QString &value) {
                      args.search.base_name = value;
                      return std::optional<QString>();
                  });
    // The PDF is asked for as one more entry among the requested fields, not through a switch of
    // its own; --sections works the same way.
    flag("pdf", QStringLiteral("Also download each article's PDF."),
         [](Arguments &args) { args.search.req_fields << QLatin1String(ArticleFields::kPdf); });
    flag(
        "sections", QStringLiteral("Also cut each article's full text into sections."),
        [](Arguments &args) { args.search.req_fields << QLatin1String(ArticleFields::kSections); });
    options.value(QStringLiteral("max-hits"), QStringLiteral("Collect at most N articles."),
                  QStringLiteral("N"), [](Arguments &args, const QString &value) {
                      int most = 0;
                      const std::optional<QString> wrong =
                          wholeNumberInto(most, value, 0, "--max-hits");
                      // Stored whether or not the value was accepted; the returned message alone
                      // marks it as wrong.
                      args.search.max_hits = most;
                      return wrong;
                  });
    options.value(QStringLiteral("sleep"),
                  QStringLiteral("Pause after each page, in seconds (default 5)."),
                  QStringLiteral("SECONDS"), [](Arguments &args, const QString &value) {
                      bool ok = false;
                      args.search.sleep_time = value.toDouble(&ok);
                      // Both tests are needed: "abc" converts to 0 and is caught only by ok, while
                      // "-1" converts well and is caught only by the range.
                      return ok && args.search.sleep_time >= 0
                                 ? std::nullopt
                                 : std::optional<QString>(QStringLiteral(
                                       "--sleep takes a number of seconds, 0 or more"));
                  });
    flag("strict",
         QStringLiteral("collect: exit with status 4 when a PDF or the sections of an article "
                        "could not be written."),
         [](Arguments &args) { args.strict = true; });
    flag("resume",
         QStringLiteral("collect: carry on the unfinished collection of the same query in the "
                        "folder, fetching only the articles it lacks."),
         [](Arguments &args) { args.search.resume = true; });
    flag("retry-missing",
         QStringLiteral("collect --resume: fetch again the articles whose PDF or sections an "
                        "earlier run could not have (a service that failed for a while)."),
         [](Arguments &args) { args.search.retry_missing = true; });
    flag("verbose", QStringLiteral("Write full failure reports."),
         [](Arguments &args) { args.verbose = true; });
    flag("pretokenized",
         QStringLiteral("tag: read one sentence a line, tokens separated by tabs; write their "
                        "tags the same way."),
         [](Arguments &args) { args.pretokenized = true; });
    flag("penn", QStringLiteral("tag: write the fine tags instead of the coarse ones."),
         [](Arguments &args) { args.penn = true; });
    options.value(QStringLiteral("model"), QStringLiteral("tag: the tagger's model folder."),
                  QStringLiteral("DIR"), [](Arguments &args, const QString &value) {
                      args.model = value;
                      return std::optional<QString>();
                  });
    options.addTo(parser);
    // The parser knows just the options added to it, so this has to follow addTo.
    parseOrExit(parser, app);

    const QStringList positional = parser.positionalArguments();
    // Exactly one command word: none, or two, is refused, which also makes positional[0] valid
    // below.
    if (positional.size() != 1 ||
        !QStringList{QStringLiteral("count"), QStringLiteral("collect"), QStringLiteral("tag")}
             .contains(positional[0])) {
        usageError(parser, QStringLiteral("say count, collect, tag, cluster, edit or import"));
    }
    // True when at least one of the names was given, whatever its value. The names must match the
    // registered ones, as isSet answers false for an option it does not know.
    const auto given = [&parser](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&parser](const char *name) {
            return parser.isSet(QLatin1String(name));
        });
    };
    // A new option belongs in one of these three groups if some command must refuse it. --verbose
    // is in none, so it goes with all three commands.
    const bool searchOptions = given({"query", "subject", "fields"});
    const bool collectOptions =
        given({"out", "max-hits", "sleep", "pdf", "sections", "strict", "resume", "retry-missing"});
    const bool tagOptions = given({"pretokenized", "penn", "model"});
    Arguments args;
    args.command = positional[0];
    // Set before applyTo, so --pdf alone yields the default keys plus the PDF entry.
    args.search.req_fields = ArticleFields::default_request_keys();
    if (args.command == QLatin1String("tag")) {
        if (searchOptions || collectOptions) {
            usageError(parser, QStringLiteral("tag takes only --pretokenized, --penn and --model"));
        }
    } else if (tagOptions) {
        // Reached for count and collect only, the tag command having been handled above.
        usageError(parser, QStringLiteral("--pretokenized, --penn and --model go with tag"));
    } else if (args.command == QLatin1String("collect")) {
        if (parser.isSet(QStringLiteral("retry-missing")) &&
            !parser.isSet(QStringLiteral("resume"))) {
            usageError(parser, QStringLiteral("--retry-missing goes with --resume"));
        }
        // The value is empty both when --out is absent and when it is given as an empty string, so
        // one test covers both.
        if (parser.value(QStringLiteral("out")).isEmpty()) {
            usageError(parser, QStringLiteral("collect needs --out DIR"));
        }
    } else if (collectOptions) {
        // Only count is left here: "count --sleep 2" ends in this error, "count --subject X"
        // passes.
        usageError(parser, QStringLiteral("count takes only --query, --subject and --fields"));
    }
    options.applyTo(parser, args);
    return args;
}

// Works on a copy, so the parsed arguments stay as they were; the given config replaces whatever
// the copy held.
PlosSearch::Settings searchSettings(const Arguments &args, const PlosConfig &config)
{
    PlosSearch::Settings settings = args.search;
    settings.config = config;
    return settings;
}

} // namespace cli
