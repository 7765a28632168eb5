// SPDX-License-Identifier: GPL-3.0-or-later
//
// tagger_bench MODEL_DIR CONLLU [MANUSCRIPT_DIR] [--greedy]
//
// Measures the part-of-speech tagger: accuracy against a gold treebank in
// CoNLL-U (gold tokens in, 8 labels: VERB NOUN PRON ADJ ADV ADP CONJ OTHER),
// per-class precision, recall and F1, the model's load time, and the whole
// pipeline's throughput (splitting, tokenising, tagging) on the body text of
// the article manuscripts in MANUSCRIPT_DIR.

#include "PosTagger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdio>
#include <map>

namespace {

// Brings both sides of the comparison to the same 8 labels. Treebank tags are folded first: AUX
// counts as VERB, PROPN as NOUN, CCONJ and SCONJ as CONJ. Predicted tags skip the folding, so with
// gold false a PROPN would come out as OTHER.
QString label(const QString &coarseOrGold, bool gold)
{
    static const QStringList kept = {"VERB", "NOUN", "PRON", "ADJ", "ADV", "ADP", "CONJ"};
    QString l = coarseOrGold;
    if (gold) {
        if (l == QLatin1String("AUX")) {
            l = QStringLiteral("VERB");
        } else if (l == QLatin1String("PROPN")) {
            l = QStringLiteral("NOUN");
        } else if (l == QLatin1String("CCONJ") || l == QLatin1String("SCONJ")) {
            l = QStringLiteral("CONJ");
        }
    }
    // The eighth label is whatever the list does not hold: a gold DET or PUNCT becomes OTHER and
    // is still scored.
    return kept.contains(l) ? l : QStringLiteral("OTHER");
}

// One treebank sentence as two parallel lists: upos[i] is the gold tag of tokens[i]. The scoring
// loop indexes both with one i, so the two must grow together.
struct GoldSentence
{
    QStringList tokens;
    // Kept as the file spells them; label() folds them during scoring.
    QStringList upos;
};

// Fills the last sentence of the list line by line and opens a new one at a blank line. An
// unreadable file ends the program, since there would be nothing to score; an empty one gives an
// empty list.
std::vector<GoldSentence> readConllu(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    // Starts with one empty sentence so that back() is valid from the first line on.
    std::vector<GoldSentence> sentences(1);
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty()) {
            // Opens a sentence only when the current one has tokens, so several blank lines in a
            // row add no empty sentences.
            if (!sentences.back().tokens.isEmpty()) {
                sentences.emplace_back();
            }
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        // The size test comes first because f[0], f[1] and f[3] are read without further checks. A
        // range such as 3-4 is skipped since its words follow on lines of their own and would be
        // counted twice.
        if (f.size() < 4 || f[0].contains(QLatin1Char('-')) || f[0].contains(QLatin1Char('.'))) {
            continue; // multiword ranges and empty nodes
        }
        QString form = f[1];
        if (form == QLatin1String("\"")) {
            // A straight quote becomes an opening or closing one by what the sentence holds so
            // far. The first sees 0 > 0 and opens, the second sees 1 > 0 and closes, the third
            // sees 1 > 1 and opens again. The counts start afresh with each sentence.
            form = sentences.back().tokens.count(QStringLiteral("``")) >
                           sentences.back().tokens.count(QStringLiteral("''"))
                       ? QStringLiteral("''")
                       : QStringLiteral("``");
        } else if (form == QLatin1String("(") || form == QLatin1String(")")) {
            // kept: the tagger maps brackets itself
        }
        sentences.back().tokens << form;
        sentences.back().upos << f[3];
    }
    // A blank line at the end of the file leaves an empty sentence open, which is dropped here.
    if (sentences.back().tokens.isEmpty()) {
        sentences.pop_back();
    }
    return sentences;
}

// Collects the character data inside the body element and leaves out what stands before and after
// it. A file that cannot be opened adds no text; on malformed XML the reader stops at the error
// and the text gathered until then is returned.
QString bodyText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QXmlStreamReader xml(file.readAll());
    QString text;
    // Number of open elements counted from body: 0 outside, 1 directly in body, 2 in a child. Each
    // end tag takes one off, so the closing body tag brings it back to 0 and collecting stops.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("body") || depth > 0) {
                ++depth;
            }
            if (depth > 0 &&
                (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("title"))) {
                // A blank line sets a title apart from the paragraph after it; their texts would
                // otherwise run together. Inline elements get no break, so a word partly in
                // italics stays whole.
                text += QStringLiteral("\n\n");
            }
        } else if (token == QXmlStreamReader::EndElement && depth > 0) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth > 0) {
            text += xml.text();
        }
    }
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taken out wherever it stands, so the folder and file arguments keep their positions.
    const bool greedy = args.removeAll(QStringLiteral("--greedy")) > 0;
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tagger_bench MODEL_DIR CONLLU [MANUSCRIPT_DIR] [--greedy]\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    const PosTagger tagger = PosTagger::load(args[0]);
    const double loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Load again: the first load also pays for reading the files from disk.
    clock.restart();
    const PosTagger again = PosTagger::load(args[0]);
    const double reloadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("model load: %.1f ms (first), %.1f ms (again)\n", loadMs, reloadMs);

    const std::vector<GoldSentence> gold = readConllu(args[1]);
    // A class's first use creates its three counters at zero, so they can be incremented straight
    // away.
    std::map<QString, std::array<int, 3>> stats; // true positives, predicted, gold
    std::map<QString, int> confusion;
    int correct = 0;
    int total = 0;
    for (const GoldSentence &s : gold) {
        const std::vector<PosTagger::Tag> tags =
            greedy ? tagger.tag_tokens_greedy(s.tokens) : tagger.tag_tokens(s.tokens);
        const QStringList coarse = tagger.coarse_tags(s.tokens, tags);
        for (int i = 0; i < s.tokens.size(); ++i) {
            const QString predicted = label(coarse[i], false);
            const QString expected = label(s.upos[i], true);
            // Each token adds one prediction and one gold count, perhaps to different classes. A
            // gold AUX tagged NOUN raises NOUN's predicted count and VERB's gold count, and no
            // true positive.
            ++stats[predicted][1];
            ++stats[expected][2];
            ++total;
            if (predicted == expected) {
                ++correct;
                ++stats[predicted][0];
            } else if (qEnvironmentVariableIsSet("BENCH_CONFUSION")) {
                // Gathered only when the environment variable is set, even to an empty value. The
                // word is lower-cased so that its spellings at the start and in the middle of a
                // sentence share one entry.
                ++confusion[expected + QStringLiteral(" -> ") + predicted + QStringLiteral(" ") +
                            s.tokens[i].toLower() + QStringLiteral("/") +
                            tagger.model().tagName(tags[static_cast<size_t>(i)])];
            }
        }
    }
    std::printf("decoder: %s\n", greedy ? "greedy" : "viterbi");
    std::printf("accuracy over 8 labels: %.4f (%d of %d tokens, %zu sentences)\n",
                static_cast<double>(correct) / total, correct, total, gold.size());
    std::printf("%-6s %9s %9s %9s\n", "class", "precision", "recall", "F1");
    for (const auto &[cls, s] : stats) {
        // A class that was never predicted, or never occurs in the gold, gets 0 instead of a
        // division by zero. With 8 true positives, 10 predicted and 16 gold, precision is 0.8,
        // recall 0.5 and F1 0.6154.
        const double p = s[1] ? static_cast<double>(s[0]) / s[1] : 0;
        const double r = s[2] ? static_cast<double>(s[0]) / s[2] : 0;
        std::printf("%-6s %9.4f %9.4f %9.4f\n", qPrintable(cls), p, r,
                    p + r > 0 ? 2 * p * r / (p + r) : 0);
    }
    if (!confusion.empty()) {
        // The count goes first in the pair so that sorting goes by count; the reverse iterators
        // put the largest first.
        std::vector<std::pair<int, QString>> top;
        for (const auto &[k, v] : confusion) {
            top.emplace_back(v, k);
        }
        std::sort(top.rbegin(), top.rend());
        for (size_t i = 0; i < std::min<size_t>(40, top.size()); ++i) {
            std::printf("  %5d %s\n", top[i].first, qPrintable(top[i].second));
        }
    }

    if (args.size() >= 3) {
        QString corpus;
        for (const QString &name :
             QDir(args[2]).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            corpus += bodyText(QDir(args[2]).filePath(name));
        }
        long long tokens = 0;
        int sentences = 0;
        // Restarted after the corpus is in memory, so reading and parsing the XML stay out of the
        // throughput.
        clock.restart();
        int rounds = 0;
        // Goes on until both 3 seconds and 3 rounds are reached. Rounds of 0.8 s stop after the
        // fourth, at 3.2 s; rounds of 2 s still run three times.
        while (clock.elapsed() < 3000 || rounds < 3) {
            for (const PosTagger::Sentence &s : tagger.sentences(corpus)) {
                tokens += static_cast<long long>(s.tokens.size());
                ++sentences;
            }
            ++rounds;
        }
        // The rate divides the tokens of all rounds by the whole time, while the printed token and
        // sentence counts are divided by the rounds to describe one pass.
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("throughput on raw article text: %.0f tokens/s (%lld tokens, %d sentences, %d "
                    "rounds, one thread)\n",
                    static_cast<double>(tokens) / seconds, tokens / rounds, sentences / rounds,
                    rounds);
    }
    return 0;
}
