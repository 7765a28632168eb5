// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CorpusManifest.h"

#include <QHash>
#include <QString>

// The article a document of a corpus belongs to. The collection tool names
// an article's files after its cleaned identifier (<field>/<name>.txt,
// auto/<section>/<name>.txt) and lists name and identifier in the corpus
// manifest, manifest.csv at the top of the corpus folder, beside the
// collection's record collection.json.
class ArticleIds
{
public:
    static constexpr const char *kManifest = CorpusManifest::kManifest;
    static constexpr const char *kRecord = CorpusManifest::kRecord;
    // A corpus folder lies this many levels above a folder of its files at
    // the most (auto/<section>/ is two).
    static constexpr int kLevelsUp = 2;
    // A larger manifest is no corpus manifest.
    static constexpr qint64 kMaxManifestBytes = CorpusManifest::kMaxBytes;

    // The identifiers of the corpus `folder` lies in: read from the manifest
    // of `folder` or of a folder at most kLevelsUp above it that holds a
    // collection record too. Both must be regular files (not links, pipes or
    // devices) and the manifest no larger than kMaxManifestBytes. None when
    // there is no such manifest, or it cannot be read or lacks the "id" and
    // "name" columns.
    static ArticleIds forFolder(const QString &folder);
    // The corpus folder `folder` lies in, found as forFolder finds it;
    // empty when there is none.
    static QString corpus_folder(const QString &folder);

    // The identifier of the article whose file `path` is; empty when unknown.
    QString idOf(const QString &path) const;
    bool isEmpty() const { return byName.isEmpty(); }

private:
    QHash<QString, QString> byName; // cleaned name -> identifier
};
