// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaxonomyClient.h"

#include "Fail.h"
#include "PlosService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

// Asks the journal site for the categories below a subject path and turns its JSON reply into
// entries. A call to categories builds the address, fetches it with the client's own HTTP client
// and hands body and status to parse. The address and the parsing are static and use no state of
// the object, so either can be used without a request.
TaxonomyClient::TaxonomyClient(const PlosConfig &config, net::HttpClient::StopTest stopping)
    : journal_url(config.journal_url), http(config.timeout, std::move(stopping))
{}

QString TaxonomyClient::url(const QString &journal, const QString &path)
{
    return PlosService::taxonomy_url(journal, path);
}

std::vector<TaxonomyClient::Entry> TaxonomyClient::categories(const QString &path) const
{
    const net::HttpResponse reply = http.get(url(journal_url, path));
    return parse(reply.body, reply.status);
}

std::vector<TaxonomyClient::Entry> TaxonomyClient::parse(const QByteArray &body, int status)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The status is not tested here: it goes into the message, to help tell an error page from a
    // malformed list.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        fail(QStringLiteral("The taxonomy service did not answer with a JSON list (status %1)")
                 .arg(status));
    }
    std::vector<Entry> entries;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue subject = entry.value(QStringLiteral("subject"));
        const QJsonValue count = entry.value(QStringLiteral("articleCount"));
        // A value that is no object became an empty one above, so it fails here too. An empty list
        // passes and gives no entries.
        if (!subject.isString() || !count.isDouble()) {
            fail(QStringLiteral("A taxonomy entry lacks its subject or its article count"));
        }
        entries.push_back({subject.toString(), count.toInt()});
    }
    return entries;
}
