// SPDX-License-Identifier: GPL-3.0-or-later
// A search reply as the collection run reads it: the hit count, then each
// document's identifier, its file name and its field texts.
#include "ArticleNames.h"
#include "PlosSearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
    if (!document.isObject()) {
        return 0;
    }
    const QJsonObject reply = document.object();
    try {
        if (PlosSearch::hit_count(reply) < 0) {
            __builtin_trap();
        }
    } catch (const std::runtime_error &) {
        // a refused reply: a clear message, nothing else
    }
    ArticleNames names;
    const QJsonValue docs =
        reply.value(QStringLiteral("response")).toObject().value(QStringLiteral("docs"));
    for (const QJsonValue &entry : docs.toArray()) {
        const QJsonObject doc = entry.toObject();
        const QString id = PlosSearch::field_text(doc.value(QStringLiteral("id")));
        const ArticleNames::Claim claim = names.claim(id, PlosSearch::clean_name(id));
        if (claim.name.toUtf8().size() > ArticleNames::kMaxNameBytes + 12 ||
            claim.name.contains(QLatin1Char('/'))) {
            __builtin_trap();
        }
        for (auto field = doc.begin(); field != doc.end(); ++field) {
            PlosSearch::field_text(field.value());
        }
    }
    return 0;
}
