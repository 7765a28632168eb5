// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// What a finished collection run wrote, for its closing message.
struct CollectionSummary
{
    int articles = 0; // articles whose field files were written
    int limit = 0;    // the articles the run aimed at
    int total = 0;    // the hits the service reported
    bool pdf_asked = false;
    bool sections_asked = false;
    int pdfs = 0;          // PDF files written
    int section_files = 0; // section files written
    int missing = 0;       // pieces asked for but not written (PDFs, sections)
    int repeated = 0;      // documents skipped because their identifier came earlier
    int without_id = 0;    // documents skipped because the service gave no identifier
    int already = 0;       // articles an earlier run into the folder collected, counted in articles
    bool stopped = false;  // ended by a stop request
    // Why the run ended before its limit when the service, not the user, ended it.
    QString ended_early;

    // "Stopped after N of M articles. " or "Finished collection. ".
    QString headline() const;
    // One line: "250 articles, 248 PDFs, 1203 section files, 2 pieces missing."
    QString details() const;
};

Q_DECLARE_METATYPE(CollectionSummary)
