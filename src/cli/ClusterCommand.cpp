// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterCommand.h"

#include "ClusterFiles.h"
#include "ClusterInputs.h"
#include "ClusterOutput.h"
#include "ClusterReport.h"
#include "Console.h"
#include "DurationText.h"
#include "Fail.h"
#include "NumberText.h"
#include "OptionTable.h"
#include "OutputFile.h"
#include "ProgressLine.h"
#include "RunLines.h"
#include "SearchForecast.h"
#include "SearchProgressLine.h"
#include "SentenceCategories.h"
#include "TerminationSignals.h"
#include "TopicRows.h"
#include "Weightings.h"
#include "WorkerThread.h"

#include <QCommandLineParser>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace cli {

namespace {

// "a, b or c".
QString listed(const QStringList &names)
{
    // With no names the join gives an empty string, and with one the name itself. From two on, the
    // last name is split off: two names give "a or b" with no comma, three give "a, b or c". The
    // size test also keeps back() away from an empty list.
    return names.size() < 2 ? names.join(QString())
                            : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                  QStringLiteral(" or ") + names.back();
}

// Builds the list for the --weighting refusal from the table of weightings, so a weighting added
// there appears in the message with no change here.
QString weightingNames()
{
    QStringList names;
    for (const Weightings::Entry &entry : Weightings::all()) {
        names << QLatin1String(entry.name);
    }
    return listed(names);
}

// The names of the weightings that take --dims.
QString dimensionWeightings()
{
    QStringList names;
    for (const Weightings::Entry &entry : Weightings::all()) {
        // Entries without dimensions are left out because the result goes into the help of --dims,
        // which names the weightings that option works with.
        if (entry.dimensions) {
            names << QLatin1String(entry.name);
        }
    }
    return listed(names);
}

// "counts (default); tfidf: rows weighted ...; topics: ...".
QString weightingsHelp()
{
    QStringList parts;
    for (const Weightings::Entry &entry : Weightings::all()) {
        QString part = QLatin1String(entry.name);
        // This compares addresses, not contents. The default is marked only while fallback()
        // returns a reference to an entry inside all(); a copy with the same name and summary
        // would match no entry, and the help would then show no default.
        if (&entry == &Weightings::fallback()) {
            part += QStringLiteral(" (default)");
        }
        // Tests the first character of the C string, so an entry with an empty summary is listed
        // by its name alone, without a dangling colon. The summary must therefore point to a
        // string, if only an empty one.
        if (*entry.summary) {
            part += QStringLiteral(": ") + QString::fromUtf8(entry.summary);
        }
        parts << part;
    }
    // The full stop is added once, after the last part, so the summaries in the table should not
    // end with one of their own.
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

// A sample's bound: 0 (never sample) or enough sentences for a sample to
// tell the clusters apart.
std::optional<QString> sampleBoundInto(int &into, const QString &value, const char *option)
{
    // The first check refuses what is no whole number or is below 0, and its message wins. The
    // second runs only on a value that passed, so a number left in "into" by a failed read is not
    // judged again.
    const std::optional<QString> wrong = wholeNumberInto(into, value, 0, option);
    // Zero is let through because it switches sampling off. From 1 up to one less than
    // kLeastSilhouetteSample the value is refused, and kLeastSilhouetteSample itself is accepted.
    if (!wrong && into > 0 && into < ClusterChoices::kLeastSilhouetteSample) {
        return QStringLiteral("%1 takes 0 (never sample) or a sample of %2 sentences or more")
            .arg(QLatin1String(option))
            .arg(ClusterChoices::kLeastSilhouetteSample);
    }
    return wrong;
}

// The line before a k search: how long it will take, and when that is over
// the budget and no --max-k bounds it, the bound that keeps it within.
QString searchPlan(const ClusterFiles::Settings &settings, int sentences, int largest_k)
{
    // The forecast takes both sample bounds as well as the sentence count, so --silhouette-sample
    // and --search-fit-sample are part of the time shown here.
    const SearchForecast forecast(sentences, settings.silhouette_sample,
                                  settings.search_fit_sample);
    QString line = QStringLiteral("searching k = 2 .. %1 over %2 sentences: about %3 by a rough "
                                  "forecast")
                       .arg(NumberText::grouped(largest_k), NumberText::grouped(sentences),
                            DurationText::of(forecast.of(largest_k)));
    // A user who gave --max-k has already chosen the bound, so the hint is left out and the line
    // holds the forecast alone. The wording "within an hour" is fixed text: it has to be changed
    // together with kBudget.
    if (!settings.max_k && forecast.over(largest_k, SearchForecast::kBudget)) {
        // The minimum keeps the hint from naming a k beyond the planned search. If the plan goes
        // up to 900 and 340 fits the budget, the hint is --max-k 340; if largest_within() gave
        // 1000, it would stay at 900.
        const int within = std::min(largest_k, forecast.largest_within(SearchForecast::kBudget));
        line += QStringLiteral("; --max-k %1 keeps it within an hour").arg(within);
    }
    return line + QLatin1Char('\n');
}

} // namespace

// Turns the command line into the arguments of cluster() in a fixed order. The options are
// declared with their setters, the line is parsed, options that exclude each other are refused by
// their presence, and then the setters fill the fields. The checks that need those fields come
// last: the groupings of the source, --output against --report, and the paths to be written. The
// files named by --sentences, --vocabulary and --labels are not opened here; cluster() reads them.
ClusterArguments parseCluster(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Clusters the sentences of the .txt files below SRC."));
    parser.addPositionalArgument(QStringLiteral("cluster"), QStringLiteral("the command"));
    parser.addPositionalArgument(QStringLiteral("SRC"), QStringLiteral("the source folder"));
    using Settings = ClusterFiles::Settings;
    // Pairs an option's declaration with the setter that stores its value. A setter returns the
    // text of a refusal, or an empty optional when the value is accepted. Nothing is stored while
    // the table is built; that waits for applyTo() below.
    OptionTable<ClusterArguments> options;
    // A file or folder option given "" would be dropped without a word.
    const auto empty = [](const char *option) {
        return std::optional<QString>(QStringLiteral("--%1 needs a file or folder name, not an "
                                                     "empty one")
                                          .arg(QLatin1String(option)));
    };
    // Makes the setter of an option whose value goes into a text field of the engine settings; the
    // member pointer says which one. The returned lambda holds its own copy of "empty" and a
    // pointer to the option's name, so that name must outlive the table, as the string literals
    // used here do.
    const auto text = [&empty](const char *option, QString Settings::*field) {
        return [field, option, empty](ClusterArguments &args, const QString &value) {
            args.settings.*field = value;
            return value.isEmpty() ? empty(option) : std::optional<QString>();
        };
    };
    // The same for the text fields of ClusterArguments itself. These are for the command:
    // cluster() reads the inputs and writes the JSON, and the engine gets the contents, not these
    // paths.
    const auto file = [&empty](const char *option, QString ClusterArguments::*field) {
        return [field, option, empty](ClusterArguments &args, const QString &value) {
            args.*field = value;
            return value.isEmpty() ? empty(option) : std::optional<QString>();
        };
    };
    options.value(QStringLiteral("target"), QStringLiteral("Folder for the cluster folders."),
                  QStringLiteral("DIR"), text("target", &Settings::target_folder_path));
    options.flag(QStringLiteral("output"), QStringLiteral("Write the cluster folders."),
                 [](ClusterArguments &args) { args.settings.create_output = true; });
    options.value(
        QStringLiteral("pos"), QStringLiteral("Parts of speech to count (default all seven)."),
        QStringLiteral("TAGS"), [](ClusterArguments &args, const QString &value) {
            // Starts from a new set, so the parts of speech named here replace what the settings
            // held before instead of adding to it.
            args.settings.parts_of_speech = PartsOfSpeech();
            // The value is upper-cased first, so "noun" and "NOUN" are looked up alike. Empty
            // pieces are skipped: "noun,,verb" gives two names. Spaces are not trimmed here, so a
            // space after a comma stays part of the name that is looked up.
            for (const QString &name :
                 value.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const std::optional<CoarseTag> tag = PartsOfSpeech::tagNamed(name);
                if (!tag) {
                    // The refusal lists the tags from kAll instead of a fixed text, so the message
                    // follows the set of tags the program knows.
                    QStringList known;
                    for (const CoarseTag each : PartsOfSpeech::kAll) {
                        known << PartsOfSpeech::nameOf(each);
                    }
                    return std::optional<QString>(
                        QStringLiteral("--pos takes %1").arg(known.join(QLatin1Char(','))));
                }
                args.settings.parts_of_speech.set(*tag);
            }
            return std::optional<QString>();
        });
    options.value(QStringLiteral("k"), QStringLiteral("Number of clusters."), QStringLiteral("N"),
                  [](ClusterArguments &args, const QString &value) {
                      // Giving a number turns the search for k off; without this the number would
                      // be stored while the search stayed on.
                      args.settings.auto_custer_size = false;
                      return wholeNumberInto(args.settings.no_of_clusters, value, 1, "--k");
                  });
    // The setter does nothing because the search is already the default. The flag still has to be
    // declared: its presence is tested after parsing, so that --auto together with --k or --labels
    // is refused.
    options.flag(QStringLiteral("auto"), QStringLiteral("Find the number of clusters (default)."),
                 [](ClusterArguments &) {});
    options.value(
        QStringLiteral("max-features"), QStringLiteral("Largest vocabulary (-1: no limit)."),
        QStringLiteral("N"), [](ClusterArguments &args, const QString &value) {
            return wholeNumberInto(args.settings.no_of_features, value, -1, "--max-features");
        });
    // The help says "more often than", so N itself is not enough: with 1 a word needs two
    // occurrences, and with 0, the least value accepted, one is enough.
    options.value(QStringLiteral("min-freq"),
                  QStringLiteral("A word must occur more often than this (default 1)."),
                  QStringLiteral("N"), [](ClusterArguments &args, const QString &value) {
                      return wholeNumberInto(args.settings.min_freq, value, 0, "--min-freq");
                  });
    options.value(QStringLiteral("sentences"),
                  QStringLiteral("Sentence files of an earlier run, one path a line."),
                  QStringLiteral("FILE"), file("sentences", &ClusterArguments::sentencesFile));
    options.value(QStringLiteral("vocabulary"),
                  QStringLiteral("Vocabulary of an earlier run, word<TAB>count lines."),
                  QStringLiteral("FILE"), file("vocabulary", &ClusterArguments::vocabularyFile));
    options.value(QStringLiteral("max-k"), QStringLiteral("Largest k the search tries."),
                  QStringLiteral("K"), [](ClusterArguments &args, const QString &value) {
                      // The number is read into a local and then assigned, because max_k is also
                      // tested for being set at all: searchPlan() and the refusal of a long search
                      // both treat a set bound as the user's word. The least bound is 2, where the
                      // search begins.
                      int bound = 0;
                      const std::optional<QString> wrong =
                          wholeNumberInto(bound, value, 2, "--max-k");
                      args.settings.max_k = bound;
                      return wrong;
                  });
    options.value(QStringLiteral("silhouette-sample"),
                  QStringLiteral("Above N sentences the search scores every k on one fixed "
                                 "random sample of N (default %1; 0: never sample).")
                      .arg(ClusterChoices::kDefaultSilhouetteSample),
                  QStringLiteral("N"), [](ClusterArguments &args, const QString &value) {
                      return sampleBoundInto(args.settings.silhouette_sample, value,
                                             "--silhouette-sample");
                  });
    options.value(
        QStringLiteral("search-fit-sample"),
        QStringLiteral("Above N sentences the k-means of the search cluster one fixed random "
                       "sample of N, the final one every sentence (default %1; 0: never "
                       "sample).")
            .arg(ClusterChoices::kDefaultSearchFitSample),
        QStringLiteral("N"), [](ClusterArguments &args, const QString &value) {
            return sampleBoundInto(args.settings.search_fit_sample, value, "--search-fit-sample");
        });
    options.value(QStringLiteral("stability-runs"),
                  QStringLiteral("After the final k-means, N more from other seeds measure how "
                                 "well each cluster comes back (default %1; 0: none).")
                      .arg(ClusterChoices::kDefaultStabilityRuns),
                  QStringLiteral("N"), [](ClusterArguments &args, const QString &value) {
                      return wholeNumberInto(args.settings.stability_runs, value, 0,
                                             "--stability-runs",
                                             ClusterChoices::kMostStabilityRuns);
                  });
    options.value(QStringLiteral("crosstab"),
                  QStringLiteral("Cross the clusters with the sentences' section, their article "
                                 "or a collected field of their article in crosstab.csv of the "
                                 "report (repeatable)."),
                  QStringLiteral("section|article|FIELD"),
                  [](ClusterArguments &args, const QString &value) {
                      // This check looks at the value alone. Whether the source folder can give
                      // the grouping is tested after applyTo(), when all --crosstab values have
                      // been collected.
                      if (std::optional<QString> wrong = SentenceCategories::refusal(value)) {
                          return std::optional<QString>(QStringLiteral("--crosstab: ") + *wrong);
                      }
                      // Appends instead of assigning, since the option may be repeated; repeats of
                      // the same grouping are removed later.
                      args.settings.crosstabs << value;
                      return std::optional<QString>();
                  });
    options.value(QStringLiteral("seed"), QStringLiteral("Seed of the final k-means."),
                  QStringLiteral("N"), [](ClusterArguments &args, const QString &value) {
                      bool ok = false;
                      args.settings.seed = value.toULongLong(&ok);
                      return ok ? std::nullopt
                                : std::optional<QString>(
                                      QStringLiteral("--seed takes a whole number"));
                  });
    options.value(QStringLiteral("json"), QStringLiteral("Write the result as JSON."),
                  QStringLiteral("FILE"), file("json", &ClusterArguments::json));
    options.value(QStringLiteral("model"), QStringLiteral("The tagger's model folder."),
                  QStringLiteral("DIR"), text("model", &Settings::tagger_folder));
    options.value(
        QStringLiteral("weighting"), weightingsHelp(), QStringLiteral("W"),
        [](ClusterArguments &args, const QString &value) {
            const Weightings::Entry *named = Weightings::named(value);
            // An unknown name gives a null entry, so the fallback is used to have something to
            // read the weighting from. It does not hide the mistake: the refusal is returned in
            // the next statement.
            args.settings.weighting = (named ? *named : Weightings::fallback()).weighting;
            return named ? std::nullopt
                         : std::optional<QString>(
                               QStringLiteral("--weighting takes %1").arg(weightingNames()));
        });
    options.value(QStringLiteral("dims"),
                  QStringLiteral("Directions of the topic space with --weighting %1 "
                                 "(default %2).")
                      .arg(dimensionWeightings(), QString::number(ClusterChoices::kDefaultDims)),
                  QStringLiteral("D"), [](ClusterArguments &args, const QString &value) {
                      return wholeNumberInto(args.settings.dims, value, 2, "--dims",
                                             ClusterChoices::kMostDims);
                  });
    options.value(
        QStringLiteral("report"),
        QStringLiteral("Write the report (sentences.csv, clusters.csv, k_search.csv, "
                       "crosstab.csv, run.json) into DIR, without cluster folders; --output "
                       "writes it beside them."),
        QStringLiteral("DIR"), text("report", &Settings::report_folder_path));
    options.value(
        QStringLiteral("export-matrix"),
        QStringLiteral("Write the weighted sentence-by-word matrix to FILE in LIBSVM format, its "
                       "words to FILE.vocabulary."),
        QStringLiteral("FILE"), text("export-matrix", &Settings::matrix_path));
    options.value(
        QStringLiteral("labels"),
        QStringLiteral("Take the clusters from FILE (one whole number a line, in sentence "
                       "order) instead of running k-means."),
        QStringLiteral("FILE"), file("labels", &ClusterArguments::labelsFile));
    options.flag(
        QStringLiteral("include-fragments"),
        QStringLiteral("Cluster every sentence, fragments too (headings, identifiers, rows "
                       "of a table); by default they are set aside."),
        [](ClusterArguments &args) { args.settings.include_fragments = true; });
    options.value(
        QStringLiteral("no-topic-below"),
        QStringLiteral("After the k-means, set aside as of no topic the sentences whose cosine to "
                       "the nearest cluster centre is below X (default with Topics %1, else 0; "
                       "0 sets none aside).")
            .arg(TopicRows::kLeastTopicCosine),
        QStringLiteral("X"), [](ClusterArguments &args, const QString &value) {
            bool ok = false;
            const double below = value.toDouble(&ok);
            if (!ok || below < 0 || below > 1) {
                return std::optional<QString>(
                    QStringLiteral("--no-topic-below takes a number from 0 to 1"));
            }
            // An explicit 0 is stored like any other number. By the help it differs from leaving
            // the option out: with topics the default is above 0, so 0 is how a user keeps every
            // sentence.
            args.settings.no_topic_below = below;
            return std::optional<QString>();
        });
    options.flag(
        QStringLiteral("spreadsheet-safe"),
        QStringLiteral("Write report texts that begin like a formula (=, +, -, @) with a leading "
                       "apostrophe, so that a spreadsheet shows them instead of running them."),
        [](ClusterArguments &args) { args.settings.spreadsheet_safe = true; });
    // The options must be added before the parse, or the parser would take them for unknown ones.
    options.addTo(parser);
    parseOrExit(parser, app);
    const QStringList positional = parser.positionalArguments();
    // The command word counts as a positional argument too: "cluster DIR" gives two, with the
    // folder at index 1. A missing folder gives one and a second folder three, and both are
    // refused, so the index used below exists.
    if (positional.size() != 2) {
        usageError(parser, QStringLiteral("cluster takes one source folder"));
    }
    // Options that exclude each other are refused before any value is read.
    const bool labels = parser.isSet(QStringLiteral("labels"));
    const bool k = parser.isSet(QStringLiteral("k"));
    const bool automatic = parser.isSet(QStringLiteral("auto"));
    ClusterArguments args;
    args.settings.source_folder_path = positional[1];
    // Read straight from the parser because the setters have not run yet and the checks of
    // --output need the folder now. An empty --target with --output is therefore met by the check
    // below, before its setter could refuse it.
    args.settings.target_folder_path = parser.value(QStringLiteral("target"));
    const bool output = parser.isSet(QStringLiteral("output"));
    if (output && args.settings.target_folder_path.isEmpty()) {
        usageError(parser, QStringLiteral("--output needs --target DIR"));
    }
    // Testing "output" first means the two folders are compared only when a target was given and
    // is to be written to.
    if (output && ClusterOutput::target_inside_source(args.settings.source_folder_path,
                                                      args.settings.target_folder_path)) {
        usageError(parser, QString::fromUtf8(ClusterOutput::kTargetInsideSource));
    }
    if (labels && (k || automatic)) {
        usageError(parser, QStringLiteral("--labels gives the clusters: say --labels or --k N or "
                                          "--auto"));
    }
    if (k && automatic) {
        usageError(parser, QStringLiteral("say --k N or --auto, not both"));
    }
    // Options that would be ignored are refused: the user meant something.
    if ((k || labels) && parser.isSet(QStringLiteral("max-k"))) {
        usageError(parser, QStringLiteral("--max-k bounds the search of --auto; with --k or "
                                          "--labels there is none"));
    }
    if (parser.isSet(QStringLiteral("target")) && !output) {
        usageError(parser, QStringLiteral("--target names the folder of the cluster folders: "
                                          "give --output too (or --report DIR for a report "
                                          "alone)"));
    }
    // Runs the setters, so from here on args holds the options' values. The checks above ask the
    // parser; those below read create_output, the report folder, the crosstabs and the output
    // paths, and would see the defaults if they were moved up.
    options.applyTo(parser, args);
    // A grouping the source cannot give would be an all-"(none)" table at
    // the end of the run: refused now. A grouping asked twice is one table.
    args.settings.crosstabs.removeDuplicates();
    // The possible groupings depend on the source folder, so they are asked for once and each
    // requested one is looked up in that list. The list also goes into the refusal, to show what
    // this source has.
    const QStringList groupings = SentenceCategories::groupings(args.settings.source_folder_path);
    for (const QString &by : args.settings.crosstabs) {
        if (!groupings.contains(by)) {
            usageError(parser, QStringLiteral("--crosstab: %1 is no grouping of %2; it has %3")
                                   .arg(by, args.settings.source_folder_path,
                                        groupings.join(QStringLiteral(", "))));
        }
    }
    const ClusterFiles::Settings &settings = args.settings;
    if (!settings.report_folder_path.isEmpty() && settings.create_output) {
        usageError(parser, QStringLiteral("--output writes the report beside the cluster "
                                          "folders: say --output or --report, not both"));
    }
    // Output that could never be written is refused now, not after the run.
    for (const auto &[option, path] :
         {std::pair{"--json", args.json}, std::pair{"--export-matrix", settings.matrix_path}}) {
        // Both paths are passed even when their option was not given. OutputFile::refusal() must
        // therefore answer an empty path with an empty string, or a run without these options
        // would be refused.
        if (const QString refusal = OutputFile::refusal(path); !refusal.isEmpty()) {
            usageError(parser, QStringLiteral("%1: %2").arg(QLatin1String(option), refusal));
        }
    }
    return args;
}

// Runs one clustering and returns the exit status. It loads the input files into a copy of the
// settings, hands that to the engine, and connects handlers that print progress or store results
// in locals of this function. After runToEnd() it reads those locals. The status is 0 for a normal
// end, 1 for a failure, 2 for a search refused as too long, 3 when there are no clusters, and one
// derived from the signal when a signal stopped the run.
int cluster(QCoreApplication &app, const ClusterArguments &args)
{
    // An optional keeps two cases apart: no --sentences at all, and a file that lists no paths.
    // The vocabulary below is held the same way.
    std::optional<QStringList> sentences;
    if (!args.sentencesFile.isEmpty()) {
        sentences = ClusterInputs::lines(args.sentencesFile);
    }
    std::optional<WordCounter> vocabulary;
    if (!args.vocabularyFile.isEmpty()) {
        vocabulary = ClusterInputs::vocabulary(args.vocabularyFile);
    }
    // The arguments are const, so the file contents go into a copy. That copy is moved into the
    // engine below and must not be read afterwards; later code uses engine->settings() or
    // args.settings instead.
    ClusterFiles::Settings settings = args.settings;
    // Nothing reads sentence files back after the command: the sentences
    // stay in memory, and reach the disk only in the cluster folders.
    settings.scratch_files = false;
    settings.sent_paths = sentences;
    settings.vocabulary = vocabulary;
    if (!args.labelsFile.isEmpty()) {
        settings.labels = ClusterInputs::labels(args.labelsFile);
        // Given labels already fix the clusters, so the search for k is switched off just as --k
        // does it in parseCluster().
        settings.auto_custer_size = false;
    }
    EngineRun<ClusterFiles> run(std::make_unique<ClusterFiles>(std::move(settings)));
    // A plain pointer for the handlers; "run" holds the engine, so the pointer is good only as
    // long as "run" exists.
    ClusterFiles *engine = &run.engine();

    // Starts with the paths of --sentences, if given, so the JSON result has them even if the
    // engine reports none; signal_sent_paths replaces the list.
    QStringList sentPaths = sentences.value_or(QStringList());
    // Here and below, app is the context object of the connection: Qt runs the handler in app's
    // thread, even when the signal is emitted in another. That lets the handlers write to the
    // locals of this function without a lock.
    QObject::connect(engine, &ClusterFiles::signal_skipped_files, &app,
                     [](const QStringList &files) {
                         for (const QString &file : files) {
                             print(stderr, QStringLiteral("skipped %1\n").arg(printable(file)));
                         }
                     });
    QObject::connect(engine, &ClusterFiles::signal_warning, &app, [](const QString &message) {
        print(stderr, QStringLiteral("morvane-cli: warning: %1\n").arg(message));
    });
    WordCounter words;
    std::optional<ClusterData> result;
    bool noClusters = false;
    QString failure;
    // The documents read while the sentences are made; the run's last
    // progress step ("1 of 1") is no document.
    bool sentencesMade = false;
    // Tests stderr, not stdout, because this command prints its messages there; sending stdout to
    // a file leaves the progress display as it is.
    const bool terminal = isatty(fileno(stderr)) != 0;
    ProgressLine reading(terminal);
    QObject::connect(engine, &ClusterFiles::signal_processing_exact, &app,
                     [&sentencesMade, &reading](int done, int total) {
                         // The flag is set by the signal_sent_paths handler. Before that, a step
                         // of 3 of 3 shows the documents read; afterwards a step of 1 of 1 is
                         // dropped instead of being shown as one document.
                         if (!sentencesMade) {
                             reading.show(RunLines::read_documents(done, total),
                                          ProgressLine::Clock::now(), done == total);
                         }
                     });
    ProgressLine readingKept(terminal);
    QObject::connect(engine, &ClusterFiles::signal_reading_kept, &app,
                     [&readingKept](int done, int total) {
                         readingKept.show(RunLines::read_sentence_files(done, total),
                                          ProgressLine::Clock::now(), done == total);
                         if (done == total) {
                             readingKept.finish();
                         }
                     });
    SearchProgressLine progress(terminal);
    // A search the forecast gives days is not started without the user's
    // word: a --max-k, as large as they like.
    QString searchRefused;
    QObject::connect(
        engine, &ClusterFiles::signal_search_planned, &app,
        [engine, &searchRefused](int rows, int largest_k) {
            // Reads the settings the engine runs with; the local copy was moved away when the
            // engine was made.
            const ClusterFiles::Settings &running = engine->settings();
            const SearchForecast forecast(rows, running.silhouette_sample,
                                          running.search_fit_sample);
            // With --max-k the plan is printed and the search goes on, however long it may take.
            // Without it, a forecast above kRefuseAbove skips the plan and stops the run; a
            // shorter one still over the budget goes on, with the hint from searchPlan().
            if (running.max_k || !forecast.over(largest_k, SearchForecast::kRefuseAbove)) {
                print(stderr, searchPlan(running, rows, largest_k));
                return;
            }
            // The first arg() fills %1 to %3 together. Each later arg() takes the lowest marker
            // left, so the bound that fits the budget must come before largest_k to land in %4 and
            // %5. The text is stored, not printed, because the run has yet to end; it is printed
            // after runToEnd().
            searchRefused =
                QStringLiteral("a search of k = 2 .. %1 over %2 sentences would take about "
                               "%3 by a rough forecast; not started. Bound it with --max-k "
                               "(%4 keeps it within an hour), or give --max-k %5 to search "
                               "every k all the same")
                    .arg(NumberText::grouped(largest_k), NumberText::grouped(rows),
                         DurationText::of(forecast.of(largest_k)))
                    .arg(std::min(largest_k, forecast.largest_within(SearchForecast::kBudget)))
                    .arg(largest_k);
            engine->stop_running();
        });
    QObject::connect(engine, &ClusterFiles::signal_search_progress, &app,
                     [&progress](int k, int max_k, int best_k, double best) {
                         progress.show(k, max_k, best_k, best);
                     });
    QObject::connect(engine, &ClusterFiles::signal_sent_paths, &app,
                     [&sentPaths, &sentencesMade, &reading](const QStringList &p) {
                         // The list of paths marks the end of the reading stage, so the flag is
                         // set and the reading line is closed here, before later stages print
                         // their own lines.
                         sentPaths = p;
                         sentencesMade = true;
                         reading.finish();
                     });
    QObject::connect(engine, &ClusterFiles::signal_vocabulary, &app,
                     [&words](const WordCounter &w) { words = w; });
    ProgressLine writing(terminal);
    QObject::connect(engine, &ClusterFiles::signal_writing, &app, [&writing](int done, int total) {
        writing.show(RunLines::wrote_sentence_files(done, total), ProgressLine::Clock::now(),
                     done == total);
        if (done == total) {
            writing.finish();
        }
    });
    QObject::connect(engine, &ClusterFiles::signal_cluster_size, &app, [&progress](int k) {
        // The number of clusters is known, so the search line is closed first; otherwise this
        // message could land on the unfinished progress line.
        progress.finish();
        print(stderr, RunLines::clusters(k) + QLatin1Char('\n'));
    });
    QObject::connect(engine, &ClusterFiles::signal_cluster_data, &app,
                     [&result](const ClusterData &d) { result = d; });
    QString noClustersReason;
    QObject::connect(engine, &ClusterFiles::signal_error, &app,
                     [&noClusters, &noClustersReason](const QString &reason) {
                         // A flag of its own, since the reason might be an empty text and could
                         // not then tell whether the signal came.
                         noClusters = true;
                         noClustersReason = reason;
                     });
    QObject::connect(engine, &ClusterFiles::signal_failed, &app,
                     [&failure](const QString &m) { failure = m; });
    // Ctrl+C, a terminal that closes or a polite kill stop the run, so that
    // the command ends through its usual end, not in the middle of a step.
    int endedBy = 0;
    // Must exist before runToEnd() and stay alive through it for the signals to be caught. It is a
    // local with no parent, so it is destroyed when this function returns.
    const TerminationSignals termination(nullptr, QByteArrayLiteral("morvane-cli"));
    QObject::connect(&termination, &TerminationSignals::signal_received, &app,
                     [&endedBy, engine](int signal) {
                         endedBy = signal;
                         engine->stop_running();
                     });
    // Everything below reads locals that the handlers fill, so no check on them may be moved above
    // this call.
    runToEnd(app, run);
    // A run that was stopped or failed may not have reached the signals that close these lines. On
    // a normal run finish() is thus called twice, and it has to bear that.
    progress.finish();
    writing.finish();
    // The order of these checks decides the status when several apply. A signal comes first, so a
    // run the user stopped reports the signal even if the stop also led to a failure or to no
    // clusters.
    if (endedBy > 0) {
        print(stderr, QStringLiteral("morvane-cli: stopped by signal %1\n").arg(endedBy));
        return TerminationSignals::exitStatus(endedBy);
    }

    if (!failure.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(failure));
        return 1;
    }
    // Tested before noClusters because a refused search stops the engine as well: should the
    // stopped run also report that there are no clusters, the user still gets the real reason and
    // status 2.
    if (!searchRefused.isEmpty()) {
        print(stderr, QStringLiteral("morvane-cli: %1\n").arg(searchRefused));
        return 2;
    }
    if (noClusters) {
        print(stderr,
              QStringLiteral("morvane-cli: %1\n").arg(RunLines::no_clusters(noClustersReason)));
        return 3;
    }
    // The JSON joins three things the handlers gathered: the cluster data, the sentence paths and
    // the vocabulary. Without cluster data no file is written, even if --json was given.
    if (result && !args.json.isEmpty()) {
        OutputFile::write(args.json, ClusterReport::result_json(*result, sentPaths, words));
    }
    if (result) {
        print(stderr, RunLines::clustered(*result) + QLatin1Char('\n'));
        if (const QString proposed = RunLines::proposed(*result); !proposed.isEmpty()) {
            print(stderr, proposed + QLatin1Char('\n'));
        }
    }
    // A silhouette compares a sentence's own cluster with the nearest other one, so it has no
    // meaning with a single centre. The row count shows whether any sentences were scored at all.
    if (result && result->final_silhouette_rows > 0 && result->kmeans.centers.rows() > 1) {
        print(stderr, RunLines::lowered(RunLines::fit(*result)) + QLatin1Char('\n'));
    }
    if (result && result->stability_rand) {
        print(stderr, RunLines::lowered(RunLines::stability(*result)) + QLatin1Char('\n'));
    }
    const ClusterFiles::Settings &asked = args.settings;
    if (result && (asked.create_output || !asked.report_folder_path.isEmpty())) {
        // One folder is enough for the message because parseCluster() refuses --output together
        // with --report. When the cluster folders were written, the report lies beside them in the
        // target folder.
        print(stderr,
              RunLines::wrote_report(printable(asked.create_output ? asked.target_folder_path
                                                                   : asked.report_folder_path),
                                     asked.create_output) +
                  QLatin1Char('\n'));
    }
    return 0;
}

} // namespace cli
