// SPDX-License-Identifier: GPL-3.0-or-later
// Sentence-boundary precision, recall and F1 within paragraphs on CoNLL-U
// documents with gold sentences and paragraph marks (# newpar, # text).
//
//   boundary_bench TAGGER_FOLDER CONLLU_FOLDER [--errors]
//
// Per document, the # text lines of each paragraph are joined by blanks and
// paragraphs are parted by an empty line. A boundary is a sentence end that
// is not a paragraph end; boundaries are compared by the number of letters
// and digits before them, so white space does not matter. --errors prints
// the text around each boundary missed or wrongly found.
#include "PosTagger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct Document
{
    QString text;
    std::set<int> boundaries;    // gold, in letters and digits before
    std::set<int> paragraphEnds; // the same measure
};

// Letters and digits before each position of the text.
std::vector<int> alnumBefore(const QString &text)
{
    std::vector<int> before(static_cast<size_t>(text.size()) + 1, 0);
    for (int i = 0; i < text.size(); ++i) {
        before[static_cast<size_t>(i) + 1] =
            before[static_cast<size_t>(i)] + (text[i].isLetterOrNumber() ? 1 : 0);
    }
    return before;
}

Document readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    std::vector<QStringList> paragraphs;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1String("# newpar")) && !line.startsWith("# newpar_")) {
            paragraphs.emplace_back();
        } else if (line.startsWith(QLatin1String("# text = "))) {
            if (paragraphs.empty()) {
                paragraphs.emplace_back();
            }
            paragraphs.back() << line.mid(9);
        }
    }
    Document document;
    QStringList parts;
    int letters = 0;
    for (const QStringList &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            continue;
        }
        for (int s = 0; s < paragraph.size(); ++s) {
            for (const QChar c : paragraph[s]) {
                letters += c.isLetterOrNumber() ? 1 : 0;
            }
            (s + 1 < paragraph.size() ? document.boundaries : document.paragraphEnds)
                .insert(letters);
        }
        parts << paragraph.join(QLatin1Char(' '));
    }
    document.text = parts.join(QStringLiteral("\n\n"));
    return document;
}

QString around(const QString &text, const std::vector<int> &before, int letters)
{
    const auto at = std::lower_bound(before.begin(), before.end(), letters) - before.begin();
    const int i = static_cast<int>(at);
    QString shown = text.mid(std::max(0, i - 50), 50) + QStringLiteral(" | ") + text.mid(i, 40);
    return shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: boundary_bench TAGGER_FOLDER CONLLU_FOLDER [--errors]\n");
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const bool showErrors = argc > 3 && std::strcmp(argv[3], "--errors") == 0;
    const PosTagger tagger = PosTagger::load(QString::fromLocal8Bit(argv[1]));
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    long long truePositives = 0;
    long long found = 0;
    long long gold = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.conllu")}, QDir::Files)) {
        const Document document = readDocument(folder.filePath(name));
        const std::vector<int> before = alnumBefore(document.text);
        std::set<int> predicted;
        for (const SentenceSplitter::Span &span : tagger.split(document.text)) {
            const int letters = before[static_cast<size_t>(span.end)];
            if (!document.paragraphEnds.count(letters)) {
                predicted.insert(letters);
            }
        }
        for (const int p : predicted) {
            const bool right = document.boundaries.count(p) > 0;
            truePositives += right ? 1 : 0;
            if (!right && showErrors) {
                std::printf("extra   %s: %s\n", qPrintable(name),
                            qPrintable(around(document.text, before, p)));
            }
        }
        for (const int g : document.boundaries) {
            if (!predicted.count(g) && showErrors) {
                std::printf("missed  %s: %s\n", qPrintable(name),
                            qPrintable(around(document.text, before, g)));
            }
        }
        found += static_cast<long long>(predicted.size());
        gold += static_cast<long long>(document.boundaries.size());
    }
    const double precision = found > 0 ? double(truePositives) / double(found) : 0;
    const double recall = gold > 0 ? double(truePositives) / double(gold) : 0;
    const double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
    std::printf("boundaries: gold %lld, found %lld, right %lld; precision %.3f, recall %.3f, "
                "F1 %.3f\n",
                gold, found, truePositives, precision, recall, f1);
    return 0;
}
