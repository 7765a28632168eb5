// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionSummary.h"

#include <QStringList>

namespace {

// Turns the counts of a collection run into its closing message: a headline that says whether it
// was stopped, then one line of details. The headline ends in a space so that more text can follow
// it.
QString counted(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

QString CollectionSummary::headline() const
{
    return stopped ? QStringLiteral("Stopped after %1 of %2 articles. ").arg(articles).arg(limit)
                   : QStringLiteral("Finished collection. ");
}

QString CollectionSummary::details() const
{
    QStringList parts{counted(articles, "article", "articles")};
    // These are part of `articles`: "250 articles (40 already collected)" means 210 new ones.
    if (already > 0) {
        parts.front() += QStringLiteral(" (%1 already collected)").arg(already);
    }
    if (pdf_asked) {
        parts << counted(pdfs, "PDF", "PDFs");
    }
    if (sections_asked) {
        parts << counted(section_files, "section file", "section files");
    }
    // Said even when nothing is missing, as "0 pieces missing"; the skipped documents below appear
    // only when there are some.
    parts << counted(missing, "piece missing", "pieces missing");
    if (repeated > 0) {
        parts << counted(repeated, "repeated identifier skipped", "repeated identifiers skipped");
    }
    if (without_id > 0) {
        parts << counted(without_id, "hit without an identifier skipped",
                         "hits without an identifier skipped");
    }
    QString line = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!ended_early.isEmpty()) {
        line += QLatin1Char(' ') + ended_early;
    }
    return line;
}
