// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlosService.h"

#include <QString>

// The files of one article beyond its fields: its printable PDF and its
// manuscript's outermost sections, fetched from the journal site into the
// corpus folder. A download that fails in any way writes nothing and is a
// missing piece with its reason; only a disk that refuses a file fails.
class ArticleFetcher
{
public:
    // What became of one piece of an article (its PDF or its sections).
    struct Piece
    {
        int written = 0; // files written
        QString missing; // empty when everything there was got written; else why not
    };

    ArticleFetcher(const PlosService &service, QString corpus_folder);

    // Downloads the article's printable PDF to CORPUS/pdf/ID.pdf.
    Piece get_pdf(const QString &clean_doc_id, const QString &doc_id) const;
    // Writes the article's outermost sections to CORPUS/auto/TITLE/ID.txt.
    Piece get_auto(const QString &clean_doc_id, const QString &doc_id) const;

    // Makes the folder `name` in `parent` (which must exist); a link of that
    // name is replaced by a folder, so that no file is written through it.
    static void make_folder(const QString &parent, const QString &name);

private:
    const PlosService &service;
    const QString corpus;
};
