// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleFetcher.h"

#include "ArticleFields.h"
#include "ArticleNames.h"
#include "AtomicFile.h"
#include "Fail.h"
#include "ManuscriptSections.h"
#include "PosixFile.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace {

// A failed download's reason, short enough for a status clause.
QString shortReason(const std::exception &e)
{
    if (const auto *request = dynamic_cast<const net::RequestFailure *>(&e)) {
        switch (request->kind) {
        case net::RequestFailure::Kind::TimedOut:
            return QStringLiteral("timed out");
        case net::RequestFailure::Kind::BrokenOff:
            return QStringLiteral("download broken off");
        case net::RequestFailure::Kind::Unreachable:
            return QStringLiteral("site not reached");
        default:
            break;
        }
    }
    return QString::fromUtf8(e.what());
}

} // namespace

ArticleFetcher::ArticleFetcher(const PlosService &client, QString corpus_folder)
    : service(client), corpus(std::move(corpus_folder))
{}

void ArticleFetcher::make_folder(const QString &parent, const QString &name)
{
    const QDir dir(parent);
    if (!dir.exists()) {
        fail(QStringLiteral("The corpus folder %1 does not exist").arg(parent));
    }
    // A link standing for the folder could lead the articles' files out of
    // the corpus: it is replaced by a folder of the corpus's own.
    PosixFile::remove_link(dir.filePath(name));
    if (!dir.exists(name) && !dir.mkdir(name)) {
        fail(QStringLiteral("Cannot create the folder %1").arg(dir.filePath(name)));
    }
}

ArticleFetcher::Piece ArticleFetcher::get_pdf(const QString &clean_doc_id,
                                              const QString &doc_id) const
{
    const QString path =
        QDir(corpus).filePath(QStringLiteral("pdf/") + clean_doc_id + QStringLiteral(".pdf"));
    // The PDF streams into a temporary file that replaces the old one only
    // when the whole of it arrived.
    // Unbuffered, so that a disk that refuses the data fails the write that
    // hands it over, with its reason.
    PosixFile::remove_link(path); // a save file would write through it
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    PosixFile::set_new_file_permissions(file);
    net::HttpDownload reply;
    try {
        reply = service.http().download(service.article_file_url(doc_id, "printable"), file);
    } catch (const net::SinkFailure &e) {
        // The disk's fault ends the run, as for any file the run writes.
        fail(QStringLiteral("Cannot write %1: %2").arg(path, e.reason));
    } catch (const std::runtime_error &e) {
        // A disk that refuses the file ends the run; a failed download is a
        // missing piece.
        if (file.error() != QFileDevice::NoError) {
            fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        }
        return {0, service.mask_key(QStringLiteral("no PDF (%1)").arg(shortReason(e)))};
    }
    if (reply.status != 200) {
        return {0, QStringLiteral("no PDF (status %1)").arg(reply.status)};
    }
    // An error page served with status 200 is no PDF either.
    if (!reply.head.startsWith("%PDF-")) {
        return {0, QStringLiteral("no PDF (the reply is not a PDF)")};
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    return {1, QString()};
}

ArticleFetcher::Piece ArticleFetcher::get_auto(const QString &clean_doc_id,
                                               const QString &doc_id) const
{
    net::HttpResponse reply;
    try {
        reply = service.http().get(service.article_file_url(doc_id, "manuscript"));
    } catch (const std::runtime_error &e) {
        return {0, service.mask_key(QStringLiteral("no sections (%1)").arg(shortReason(e)))};
    }
    if (reply.status != 200) {
        return {0, QStringLiteral("no sections (status %1)").arg(reply.status)};
    }
    const std::optional<ManuscriptSections::SectionMap> sections =
        ManuscriptSections::read(reply.body);
    if (!sections) {
        return {0, QStringLiteral("no sections (the manuscript is not well-formed XML)")};
    }
    // The titles are cleaned names already; the empty one files directly in auto.
    const QString autoFolder = QDir(corpus).filePath(QLatin1String(ArticleFields::kSections));
    Piece piece;
    for (const auto &[title, text] : *sections) {
        QString folder = autoFolder;
        if (!title.isEmpty()) {
            const QString name = ArticleNames::fitted(title);
            make_folder(autoFolder, name);
            folder = QDir(autoFolder).filePath(name);
        }
        AtomicFile::write_text(QDir(folder).filePath(clean_doc_id + QStringLiteral(".txt")),
                               text + QLatin1Char('\n'));
        ++piece.written;
    }
    return piece;
}
