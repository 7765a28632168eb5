// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

// The article a document of a corpus belongs to. The collection tool names
// an article's files after its cleaned identifier (<field>/<name>.txt,
// auto/<section>/<name>.txt) and lists name and identifier in the corpus
// manifest, manifest.csv at the top of the corpus folder.
class ArticleIds
{
public:
    static constexpr char kManifest[] = "manifest.csv";

    // The identifiers of the corpus `folder` lies in: read from the manifest
    // of `folder` or of the nearest folder above it. None when there is no
    // manifest, or it cannot be read or lacks the "id" and "name" columns.
    static ArticleIds forFolder(const QString &folder);

    // The identifier of the article whose file `path` is; empty when unknown.
    QString idOf(const QString &path) const;
    bool isEmpty() const { return byName.isEmpty(); }

private:
    QHash<QString, QString> byName; // cleaned name -> identifier
};
