// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditCommand.h"

#include "ClusterEdits.h"
#include "ClusterReport.h"
#include "Console.h"
#include "EditHistory.h"
#include "Fail.h"
#include "NumberText.h"
#include "ReportBasis.h"
#include "ReportReader.h"

#include <QCommandLineParser>

#include <optional>

namespace cli {

namespace {

// A cluster's number as given (from 1), as a label (from 0); nothing when it
// is no whole number of 1 or more.
std::optional<int> labelOf(const QString &text)
{
    // Changes the clusters of a written report step by step. parseEdit collects the steps in the
    // order given and has wrongStep check the form of each, so edit can take labels and part
    // counts out of them without testing again. Whether a cluster exists is settled only when its
    // step runs, since the steps before may have renumbered the clusters. Each step works on the
    // result of the last, and the folder is written once, after all of them. Cluster numbers count
    // from 1 for the user and from 0 as labels; labelOf makes the change.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // " 3 " gives 2, while "0", "-1", "x" and an empty text give nothing. The trimming lets "2, 5"
    // pass as a merge.
    return ok && number >= 1 ? std::optional<int>(number - 1) : std::nullopt;
}

// Why a step's value is wrong, or nothing.
std::optional<QString> wrongStep(const EditArguments::Step &step)
{
    using Kind = EditArguments::Kind;
    if (step.kind == Kind::Name) {
        const int equals = step.value.indexOf(QLatin1Char('='));
        // Above 0 rules out both a missing equals sign (-1) and one with no cluster before it (0).
        // The first sign is the one that counts, so "3=A=B" names cluster 3 "A=B".
        return equals > 0 && labelOf(step.value.left(equals))
                   ? std::nullopt
                   : std::optional<QString>(
                         QStringLiteral("--name takes a cluster and its name: --name 3=Methods"));
    }
    if (step.kind == Kind::Merge) {
        const QStringList numbers = step.value.split(QLatin1Char(','));
        // An empty piece, as in "2,,5", has no label and so makes the whole list wrong.
        const bool whole = std::all_of(numbers.begin(), numbers.end(),
                                       [](const QString &n) { return labelOf(n).has_value(); });
        return whole && numbers.size() >= 2
                   ? std::nullopt
                   : std::optional<QString>(
                         QStringLiteral("--merge takes two or more clusters: --merge 2,5"));
    }
    const QStringList parts = step.value.split(QLatin1Char(':'));
    // "4" passes with one part and "4:3" with a count of 3. "4:1" and "4:x" fail on the count, and
    // "4:3:2" leaves ok false because it has neither one part nor two.
    bool ok = parts.size() == 1;
    if (parts.size() == 2) {
        const int count = parts[1].toInt(&ok);
        ok = ok && count >= 2;
    }
    return ok && labelOf(parts[0])
               ? std::nullopt
               : std::optional<QString>(
                     QStringLiteral("--split takes a cluster and, after a colon, the number of "
                                    "parts (2 or more; none: as the silhouette search finds): "
                                    "--split 4 or --split 4:3"));
}

} // namespace

// Reads the command line twice: the parser settles the folder, the model and the seed, then a walk
// over the raw arguments gathers the steps. A malformed step ends the process here, before any
// report is opened.
EditArguments parseEdit(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Names, merges and splits the clusters of a report folder (written by Create Clusters, "
        "Export Report or cluster --report) and writes it again in place. The changes are made "
        "in the order given, each numbering the clusters as the one before left them; "
        "run.json lists them."));
    parser.addPositionalArgument(QStringLiteral("edit"), QStringLiteral("the command"));
    parser.addPositionalArgument(QStringLiteral("REPORT"), QStringLiteral("the report folder"));
    parser.addOption(
        {QStringLiteral("name"), QStringLiteral("Names cluster N."), QStringLiteral("N=TEXT")});
    parser.addOption({QStringLiteral("merge"),
                      QStringLiteral("Merges clusters into the lowest of them."),
                      QStringLiteral("N,M,...")});
    parser.addOption({QStringLiteral("split"),
                      QStringLiteral("Splits cluster N by a k-means of its sentences, in PARTS "
                                     "parts or as many as the silhouette search finds."),
                      QStringLiteral("N[:PARTS]")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("The seed of the splits (default 1)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("model"), QStringLiteral("The tagger's model folder."),
                      QStringLiteral("DIR")});
    parseOrExit(parser, app);
    const QStringList positional = parser.positionalArguments();
    // The word edit is itself the first positional argument, so two of them mean one folder. An
    // empty folder name is refused too.
    if (positional.size() != 2 || positional[1].isEmpty()) {
        usageError(parser, QStringLiteral("edit takes one report folder"));
    }
    EditArguments args;
    args.folder = positional[1];
    args.model = parser.value(QStringLiteral("model"));
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        args.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok) {
            usageError(parser, QStringLiteral("--seed takes a whole number"));
        }
    }
    // The changes in the order given, which the parser does not keep.
    const QStringList words = app.arguments();
    // Starts at 1, as the first word is the program's own name.
    for (int i = 1; i < words.size(); ++i) {
        for (const auto &[option, kind] :
             {std::pair(QStringLiteral("name"), EditArguments::Kind::Name),
              {QStringLiteral("merge"), EditArguments::Kind::Merge},
              {QStringLiteral("split"), EditArguments::Kind::Split}}) {
            const QString dashed = QStringLiteral("--") + option;
            if (words[i] == dashed && i + 1 < words.size()) {
                args.steps.push_back({kind, words[++i]});
            } else if (words[i].startsWith(dashed + QLatin1Char('='))) {
                // The + 1 skips the equals sign after the option: "--name=3=Methods" leaves
                // "3=Methods".
                args.steps.push_back({kind, words[i].mid(dashed.size() + 1)});
            }
        }
    }
    if (args.steps.empty()) {
        usageError(parser, QStringLiteral("say what to change: --name, --merge or --split"));
    }
    // Goes through the steps in their order, so the first wrong one is the one reported.
    for (const EditArguments::Step &step : args.steps) {
        if (const std::optional<QString> wrong = wrongStep(step)) {
            usageError(parser, *wrong);
        }
    }
    return args;
}

// Works on the report in memory and replaces its data after each step. The save stands behind the
// loop, so a step that throws keeps it from being reached.
int edit(const EditArguments &args)
{
    ReportReader::Opened report = ReportReader::open(args.folder);
    // Naming needs no basis, so a run of --name steps alone never loads the tagger. Merging and
    // splitting dereference the basis, and one such step anywhere in the list is enough to have it
    // made before the loop.
    const bool reshapes = std::any_of(args.steps.begin(), args.steps.end(), [](const auto &step) {
        return step.kind != EditArguments::Kind::Name;
    });
    SharedEditBasis basis;
    if (reshapes) {
        basis = ReportBasis::make(ReportBasis::settings(report.data, report.sentences, report.run,
                                                        ClusterFiles::load_tagger(args.model)));
        ReportBasis::adopt(report.data, *basis);
    }
    for (const EditArguments::Step &step : args.steps) {
        ClusterEdits::Edited edited;
        if (step.kind == EditArguments::Kind::Name) {
            const int equals = step.value.indexOf(QLatin1Char('='));
            // Dereferencing is sound because wrongStep has refused a value without a label.
            const int label = *labelOf(step.value.left(equals));
            // Tested against the clusters as they are now, after the earlier steps. The label is 0
            // or more, so the cast cannot wrap. With 8 clusters, asking for 9 gives label 8, which
            // is refused, and the message adds the 1 back.
            if (static_cast<size_t>(label) >= report.data.clusters.size()) {
                fail(QStringLiteral("There is no cluster %1: the clusters are 1 to %2")
                         .arg(label + 1)
                         .arg(report.data.clusters.size()));
            }
            edited = ClusterEdits::renamed(report.data, label, step.value.mid(equals + 1));
        } else if (step.kind == EditArguments::Kind::Merge) {
            std::vector<int> labels;
            for (const QString &number : step.value.split(QLatin1Char(','))) {
                labels.push_back(*labelOf(number));
            }
            edited = ClusterEdits::merged(report.data, *basis, labels);
        } else {
            const QStringList parts = step.value.split(QLatin1Char(':'));
            ClusterEdits::SplitOptions options;
            // 0 stands for no count given, when the silhouette search chooses the number. It
            // cannot come from the user, as wrongStep demands 2 or more.
            options.parts = parts.size() > 1 ? parts[1].toInt() : 0;
            // Each split of the run gets this same seed.
            options.seed = args.seed;
            edited = ClusterEdits::split(report.data, *basis, *labelOf(parts[0]), options);
        }
        // Has to come before the move in the next statement, which empties edited.data;
        // edited.edit stays whole for the message.
        report.run.record_edit(edited.data, edited.edit);
        report.data = std::move(edited.data);
        QString done = EditHistory::what(edited.edit);
        done[0] = done[0].toUpper();
        // The count is the one after this step, which is what the next step's numbers refer to.
        print(stdout,
              QStringLiteral("%1: %2 clusters\n").arg(done).arg(report.data.clusters.size()));
    }
    ClusterReport(report.data, report.sentences, report.run).save_over(args.folder);
    print(stdout, QStringLiteral("Wrote the edited report of %1 sentences in %2 clusters to %3\n")
                      .arg(NumberText::grouped(static_cast<qint64>(report.sentences.size())),
                           NumberText::grouped(static_cast<qint64>(report.data.clusters.size())),
                           printable(args.folder)));
    return 0;
}

} // namespace cli
