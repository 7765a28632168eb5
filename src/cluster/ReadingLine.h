// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <optional>
#include <utility>

// What the clustering tab's progress line says of a run's text pass: how far
// the reading of the documents, or of the sentences an earlier run kept, has
// got, and where a Stop left it.
class ReadingLine
{
public:
    enum class Source { Documents, KeptSentences };

    void reset();
    // The line for `done` of `total` read; nothing when a line was shown too
    // recently to be read yet, or the reading is over and its last line shown.
    std::optional<QString> progress(Source source, int done, int total);
    bool started() const { return reading.has_value(); }
    // The line a Stop leaves; started() must hold.
    QString stopped() const;

private:
    Source source = Source::Documents;
    // Read of all.
    std::optional<std::pair<int, int>> reading;
    bool over = false;
    QElapsedTimer shown;
};
