// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadingLine.h"

#include "NumberText.h"

// Words the progress of a text pass for the user and limits how often the line changes. progress()
// notes the counts even when it holds a line back, so stopped() can tell how far the reading got.
// Once the closing line is given, progress() stays silent until a reset, which also invalidates
// the timer so that the next first line appears at once.
void ReadingLine::reset()
{
    reading.reset();
    over = false;
    shown.invalidate();
}

std::optional<QString> ReadingLine::progress(Source from, int done, int total)
{
    if (over) {
        return std::nullopt;
    }
    source = from;
    reading = {done, total};
    const QString all = NumberText::grouped(total);
    // Tested before the timer, so the closing line is not held back; a total of 0 closes at once.
    if (done >= total) {
        over = true;
        if (source == Source::KeptSentences) {
            return total == 1 ? QStringLiteral("Read 1 sentence; clustering it")
                              : QStringLiteral("Read %1 sentences; clustering them").arg(all);
        }
        return total == 1
                   ? QStringLiteral("Read 1 document; clustering its sentences")
                   : QStringLiteral("Read %1 documents; clustering their sentences").arg(all);
    }
    // A line a tenth of a second is all a reader can follow.
    constexpr qint64 kEveryMs = 100;
    if (shown.isValid() && shown.elapsed() < kEveryMs) {
        return std::nullopt;
    }
    // Restarted only when a line is given: calls every 40 ms show lines at 0, 120 and 240 ms.
    shown.start();
    const QString read = NumberText::grouped(done);
    return source == Source::KeptSentences
               ? QStringLiteral("Reading the sentences kept from the last run: %1 of %2")
                     .arg(read, all)
               : QStringLiteral("Reading the documents: %1 of %2").arg(read, all);
}

QString ReadingLine::stopped() const
{
    const QString read = NumberText::grouped(reading->first);
    const QString all = NumberText::grouped(reading->second);
    if (source == Source::KeptSentences) {
        return over ? QStringLiteral("Stopped while clustering %1 sentences.").arg(all)
                    : QStringLiteral("Stopped while reading the kept sentences: %1 of %2 read.")
                          .arg(read, all);
    }
    return over ? QStringLiteral("Stopped while clustering the sentences of %1 documents.").arg(all)
                : QStringLiteral("Stopped while reading the documents: %1 of %2 read.")
                      .arg(read, all);
}
