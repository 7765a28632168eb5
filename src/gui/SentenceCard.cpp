// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceCard.h"

#include "PlosService.h"
#include "RunLines.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Turns one sentence of a clustering result into display text: the content of the sentence box and
// the shorter text under the pointer. Both find the sentence's row by its index in `result.rows`
// and take the cluster's name from `cluster_name`. For an index outside the rows, the box still
// carries the title, text and cluster it was given, while the hover text is empty. Nothing is kept
// between calls.
SentenceBox::Content SentenceCard::box(const ClusterResult &result, int sentence, int label,
                                       const QString &path, const QString &text, int together,
                                       const QString &journalUrl)
{
    SentenceBox::Content content;
    content.title = QStringLiteral("File: %1").arg(QFileInfo(path).fileName());
    content.text = text;
    if (together > 1) {
        content.more = QStringLiteral("%1 sentences lie on this point; this is the first of them.")
                           .arg(together);
    }
    QStringList origin;
    if (label >= 0) {
        origin << RunLines::cluster_title(label, cluster_name(result, label));
    }
    const ReportSentences &rows = result.rows;
    if (sentence >= 0 && static_cast<size_t>(sentence) < rows.size()) {
        const ClusterReport::Sentence &row = rows[static_cast<size_t>(sentence)];
        // Offsets count from 0 and the text from 1: offset 10 with length 5 reads "characters 11
        // to 15".
        if (!row.source.isEmpty()) {
            // The place in characters only: the title's file name counts
            // sentences from 0, and people count them from 1.
            origin << QStringLiteral("%1, characters %2 to %3")
                          .arg(row.source)
                          .arg(row.place.offset + 1)
                          .arg(row.place.offset + row.place.length);
            const QString &folder = result.run.settings.source_folder_path;
            if (!folder.isEmpty()) {
                content.sourcePath = QDir(folder).filePath(row.source);
            }
        }
        // Its neighbours in its document, whatever their clusters.
        const auto neighbour = [&rows, &row](size_t at, int step) {
            // Being next to each other in the rows is not enough: the row must be of the same
            // document and exactly one place away. A sentence with index 4 takes only index 3 as
            // the one before, so a gap leaves the field empty.
            const ClusterReport::Sentence &other = rows[at];
            return row.place.document >= 0 && other.place.document == row.place.document &&
                           other.place.index == row.place.index + step
                       ? other.text
                       : QString();
        };
        const auto at = static_cast<size_t>(sentence);
        // The bounds are tested first because `at` is unsigned: `at - 1` at row 0 would wrap to a
        // huge index.
        content.before = at > 0 ? neighbour(at - 1, -1) : QString();
        content.after = at + 1 < rows.size() ? neighbour(at + 1, 1) : QString();
        if (!row.article.isEmpty() && !journalUrl.isEmpty()) {
            content.articleUrl = QUrl(PlosService::article_page_url(journalUrl, row.article));
            origin << QStringLiteral("article %1").arg(row.article);
        }
    }
    content.origin = origin.join(QStringLiteral(" \u00b7 "));
    return content;
}

QString SentenceCard::hover(const ClusterResult &result, int sentence, int label)
{
    if (sentence < 0 || static_cast<size_t>(sentence) >= result.rows.size()) {
        return {};
    }
    const ClusterReport::Sentence &row = result.rows[static_cast<size_t>(sentence)];
    // Line breaks inside the sentence become spaces, so the only one left is the one before the
    // origin.
    QString text = row.text.simplified();
    if (text.size() > kHoverCharacters) {
        // Trimming after the cut keeps a space from standing before the ellipsis.
        text = text.left(kHoverCharacters).trimmed() + QChar(0x2026);
    }
    QStringList origin{RunLines::cluster_title(label, cluster_name(result, label))};
    origin << (row.source.isEmpty() ? row.file : row.source);
    return text + QLatin1Char('\n') + origin.join(QStringLiteral(" \u00b7 "));
}

QString SentenceCard::cluster_name(const ClusterResult &result, int label)
{
    // A label of -1 fails the first test, before the cast could turn it into a huge index.
    return label >= 0 && static_cast<size_t>(label) < result.data.clusters.size()
               ? result.data.clusters[static_cast<size_t>(label)].name
               : QString();
}
