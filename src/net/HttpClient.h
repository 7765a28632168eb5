// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>

namespace net {

struct HttpResponse
{
    int status = 0;
    QByteArray body;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Blocking HTTP GET in the calling thread. Redirects are followed, but never
// from https to http. A request that takes longer than the time limit, or that
// gets no HTTP answer at all, throws std::runtime_error; any HTTP status,
// error statuses included, is returned to the caller.
class HttpClient
{
public:
    explicit HttpClient(std::chrono::milliseconds timeout);

    HttpResponse get(const QString &url, const HttpHeaders &headers = {}) const;

    // The URL as it goes on the wire: characters that may not stand in a URL
    // (blanks, double quotes, non-ASCII, ...) are percent-encoded, while the
    // percent escapes already in the text pass unchanged.
    static QUrl toUrl(const QString &text);

    // `url` with the value of its api_key parameter masked, for messages.
    static QString masked(const QString &url);

private:
    const std::chrono::milliseconds timeout;
};

} // namespace net
