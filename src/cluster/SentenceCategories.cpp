// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceCategories.h"

#include "ArticleFields.h"
#include "DecodedDocument.h"
#include "PlainName.h"
#include "SectionFamilies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// Sorts the sentences of a run into categories by section, article or a collected field. of() goes
// from a sentence's place to its document, asks category_of() once per document, and then merges
// spellings over the whole list. category_of() takes sections from the document's path and
// articles from the manifest identifiers, and leaves other groupings to fieldValue(), which reads
// a small file of the corpus. Whatever fails on the way ends as "(none)" and not as an error, so a
// caller wanting a message for a bad grouping name asks refusal() first.
std::optional<QString> SentenceCategories::refusal(const QString &by)
{
    if (PlainName::entry(by)) {
        return std::nullopt;
    }
    return QStringLiteral("%1 is no grouping: give section, article or the name of a collected "
                          "field (a folder of the corpus)")
        .arg(by);
}

// A document's position in the list is the number the sentence places refer to, so the list must
// keep the order in which the run numbered its documents.
SentenceCategories::SentenceCategories(const QString &source_folder, QStringList documentList)
    : source(source_folder)
    , corpus(ArticleIds::corpus_folder(source_folder))
    , documents(std::move(documentList))
    , ids(ArticleIds::forFolder(source_folder))
{}

QStringList SentenceCategories::order_of(const QString &by)
{
    return by == QLatin1String(kSection) ? SectionFamilies::families() : QStringList();
}

QStringList SentenceCategories::of(const QString &by, const SentencePlaces &places,
                                   int sentences) const
{
    // Many sentences share a document: each document's category once.
    QHash<int, QString> ofDocument;
    QStringList found;
    found.reserve(sentences);
    for (int i = 0; i < sentences; ++i) {
        // The places may be fewer than the sentences: the rest get a default place instead of a
        // read past the end.
        const SentencePlace place = static_cast<size_t>(i) < places.size()
                                        ? places[static_cast<size_t>(i)]
                                        : SentencePlace();
        if (place.document < 0 || place.document >= documents.size()) {
            found << QLatin1String(kNone);
            continue;
        }
        auto known = ofDocument.find(place.document);
        if (known == ofDocument.end()) {
            known = ofDocument.insert(place.document, category_of(by, documents[place.document]));
        }
        found << *known;
    }
    // Only now, over the whole list: the cache above works by document, and two documents may
    // spell one value differently.
    one_spelling(found);
    return found;
}

void SentenceCategories::one_spelling(QStringList &categories)
{
    QHash<QString, QString> spelling;
    for (QString &category : categories) {
        // The folded form is only the key; the value kept is the spelling of the earliest
        // sentence. "Nature", "NATURE", "nature" all become "Nature", so the result depends on the
        // order of the list.
        const QString folded = category.toCaseFolded();
        const auto first = spelling.constFind(folded);
        if (first == spelling.constEnd()) {
            spelling.insert(folded, category);
        } else {
            category = *first;
        }
    }
}

QStringList SentenceCategories::groupings(const QString &source_folder)
{
    QStringList found{QLatin1String(kSection), QLatin1String(kArticle)};
    const QString corpus = ArticleIds::corpus_folder(source_folder);
    if (corpus.isEmpty()) {
        return found;
    }
    for (const QFileInfo &entry :
         QDir(corpus).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = entry.fileName();
        // Links are left out because fieldValue() gives no value through them. A corpus folder
        // itself named "section" or "article" is not listed again, as category_of() takes those
        // names for the built-in groupings.
        if (!entry.isSymLink() && name != QLatin1String(ArticleFields::kSections) &&
            !found.contains(name) && !ArticleFields::free_text(name)) {
            found << name;
        }
    }
    return found;
}

QString SentenceCategories::category_of(const QString &by, const QString &document) const
{
    if (document.isEmpty()) {
        return QLatin1String(kNone);
    }
    if (by == QLatin1String(kArticle)) {
        const QString id = ids.idOf(document);
        // The path below the source, not the bare file name, keeps files of the same name in
        // different subfolders apart.
        return id.isEmpty() ? QDir(source).relativeFilePath(document) : id;
    }
    if (corpus.isEmpty()) {
        return QLatin1String(kNone);
    }
    if (by == QLatin1String(kSection)) {
        // CORPUS/auto/<section>/<name>.txt
        const QStringList parts = QDir(corpus).relativeFilePath(document).split(QLatin1Char('/'));
        // Exactly three parts: auto/Methods/a.txt gives the family of "Methods", while body/a.txt
        // (two parts) or a path that leaves the corpus by ".." gives none.
        return parts.size() == 3 && parts[0] == QLatin1String(ArticleFields::kSections)
                   ? SectionFamilies::family_of(parts[1])
                   : QLatin1String(kNone);
    }
    const QString value = fieldValue(by, document);
    return value.isEmpty() ? QLatin1String(kNone) : value;
}

QString SentenceCategories::fieldValue(const QString &field, const QString &document) const
{
    // A folder of the corpus itself, not a link that leads out of it.
    if (!PlainName::entry(field) || QFileInfo(QDir(corpus).filePath(field)).isSymLink()) {
        return {};
    }
    // The field file shares the document's name without its last suffix: auto/Methods/a.b.txt with
    // the field "journal" reads journal/a.b.txt. All section files of that name thus get the same
    // value.
    const QFileInfo info(QDir(corpus).filePath(field + QLatin1Char('/') +
                                               QFileInfo(document).completeBaseName() +
                                               QStringLiteral(".txt")));
    // A plain file of the corpus only: not a link, a pipe or a device.
    if (!info.isFile() || info.isSymLink() || info.size() > kMaxFieldBytes) {
        return {};
    }
    // Text alone is a value: a binary file (a PDF put there, say) is none,
    // not a category of random characters.
    QString text;
    try {
        text = DecodedDocument::readUtf8(info.filePath(), false);
    } catch (const std::exception &) {
        return {};
    }
    // Trimming also drops the carriage return of a Windows line end, which the control character
    // test below would otherwise reject.
    const QString value = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (std::any_of(value.begin(), value.end(), [](QChar c) {
            return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
        })) {
        return {};
    }
    // A date ("2019-05-03T00:00:00Z") counts by its year.
    static const QRegularExpression date(QStringLiteral("^(\\d{4})-\\d{2}-\\d{2}"));
    // Anchored at the start alone, so a time may follow the day. "2019-05" does not match and
    // stays whole.
    const QRegularExpressionMatch year = date.match(value);
    return year.hasMatch() ? year.captured(1) : value;
}
