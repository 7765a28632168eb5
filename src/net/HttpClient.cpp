// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace net {

namespace {

// Characters that may stand in a URL as they are (RFC 3986 unreserved and
// reserved characters), plus '%' so that existing escapes survive.
bool allowedInUrl(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return QByteArrayLiteral("-._~:/?#[]@!$&'()*+,;=%").contains(c);
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

HttpClient::HttpClient(std::chrono::milliseconds limit) : timeout(limit)
{}

QUrl HttpClient::toUrl(const QString &text)
{
    QByteArray encoded;
    for (const char c : text.toUtf8()) {
        if (allowedInUrl(c)) {
            encoded += c;
        } else {
            encoded += '%' + QByteArray::number(static_cast<unsigned char>(c), 16)
                                 .rightJustified(2, '0')
                                 .toUpper();
        }
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString HttpClient::masked(const QString &url)
{
    static const QRegularExpression key(QStringLiteral("([?&]api_key=)[^&#]*"));
    QString text = url;
    return text.replace(key, QStringLiteral("\\1***"));
}

HttpResponse HttpClient::get(const QString &url, const HttpHeaders &headers) const
{
    const QUrl target = toUrl(url);
    if (!target.isValid() || target.scheme().isEmpty()) {
        fail(QStringLiteral("Not a valid address: %1").arg(masked(url)));
    }
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    for (const auto &header : headers) {
        request.setRawHeader(header.first, header.second);
    }

    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeout);
    if (!reply->isFinished()) {
        // Keeps the window from taking input while a request made in the GUI
        // thread is under way.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();

    if (timedOut) {
        fail(QStringLiteral("No answer from %1 within %2 seconds")
                 .arg(masked(url))
                 .arg(std::chrono::duration<double>(timeout).count()));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        fail(QStringLiteral("Cannot reach %1: %2").arg(masked(url), reply->errorString()));
    }
    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (redirect.isValid() && status.toInt() / 100 == 3) {
        fail(QStringLiteral("%1 redirects to an address that is not followed: %2")
                 .arg(masked(url), masked(redirect.toUrl().toString())));
    }
    return {status.toInt(), reply->readAll()};
}

} // namespace net
