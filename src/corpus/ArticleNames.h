// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

// The file names of one collection run. An article's files are named after its
// cleaned identifier; this keeps those names short enough for any file system
// and tells the articles of a run apart when their identifiers clean to the
// same name.
class ArticleNames
{
public:
    // Longest name, in UTF-8 bytes, that a corpus file or folder gets before
    // its suffix: with ".txt" and the suffix of a temporary file it stays
    // below the 255 bytes most file systems allow for one name.
    static constexpr int kMaxNameBytes = 230;

    // `name` itself when it fits; otherwise its longest head of whole
    // characters that leaves room for "_" and the first 8 hex digits of the
    // SHA-1 of the whole name, followed by them. Different long names stay
    // apart, and the same name always gives the same result.
    static QString fitted(const QString &name);

    struct Claim
    {
        QString name;          // the name the article's files get
        bool renamed = false;  // another identifier of this run has the cleaned name
        QString taken_by;      // that identifier, when renamed
        bool repeated = false; // this identifier came earlier in the run
    };

    // The name for the article `id` whose cleaned name is `clean`: `clean`
    // fitted, or, when an earlier article of the run has that name, the first
    // free one of "<name>_2", "<name>_3", ... A repeated identifier gets its
    // first name back, marked as repeated.
    Claim claim(const QString &id, const QString &clean);
    // Notes that `id` has the name `name` from an earlier run, so that no
    // other article of this run gets it.
    void adopt(const QString &id, const QString &name);

private:
    QHash<QString, QString> owners; // name -> identifier
    QHash<QString, QString> names;  // identifier -> name
};
