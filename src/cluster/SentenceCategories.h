// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArticleIds.h"
#include "SentencePlace.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What a sentence of a collected corpus belongs to, for the cross-tables of
// a run: its section (the family of the section folder it was read from,
// when the source lies under the corpus's auto/ folder), its article (the
// identifier from the corpus manifest; the source file when there is none),
// or a collected field of its article (the first line of FIELD/NAME.txt of
// the corpus, a date as its year). What cannot be told is "(none)".
class SentenceCategories
{
public:
    static constexpr char kNone[] = "(none)";
    static constexpr char kSection[] = "section";
    static constexpr char kArticle[] = "article";
    // A field file larger than this is no field's value.
    static constexpr qint64 kMaxFieldBytes = 64 * 1024;

    // The groupings `by` can name: section, article, or a field (a plain
    // folder name: no path). Why it cannot be one; nothing when it can.
    static std::optional<QString> refusal(const QString &by);

    // For the documents of a run read from `source_folder`.
    SentenceCategories(const QString &source_folder, QStringList documents);

    // One category for each of `sentences` sentences, by `by`, from their
    // places; sentences of unknown origin (no place) get "(none)". Values
    // that differ in case alone are one category, spelt as first met.
    QStringList of(const QString &by, const SentencePlaces &places, int sentences) const;
    // Values that differ in case alone made one, spelt as first met: the
    // service spells one journal "PLoS ONE" and "PLOS ONE".
    static void one_spelling(QStringList &categories);
    // The order to list a grouping's categories in (the section families in
    // paper order); empty: by name.
    static QStringList order_of(const QString &by);
    // What can be crossed with for a source folder: section, article and,
    // below a collected corpus, its field folders by name, but for those of
    // free text (title, abstract, body, ...).
    static QStringList groupings(const QString &source_folder);
    // The category of one document (an absolute path; empty: unknown).
    QString category_of(const QString &by, const QString &document) const;

private:
    QString fieldValue(const QString &field, const QString &document) const;

    QString source;
    QString corpus; // empty: the source is no collected corpus
    QStringList documents;
    ArticleIds ids;
};
