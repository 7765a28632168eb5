// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpClient.h"

#include <QEventLoop>
#include <QFileDevice>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstring>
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

// The first bytes of a body are kept for a look at what it is.
constexpr int kHeadBytes = 64;

// How often a request under way asks whether to stop.
constexpr std::chrono::milliseconds kStopCheckInterval(100);

// Errors of the connection or of the protocol, as opposed to those Qt derives
// from an HTTP error status (which are answers like any other): after a status
// line arrived they mean the body is not whole.
bool brokeOff(QNetworkReply::NetworkError error)
{
    const int code = error;
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolFailure;
}

} // namespace

HttpClient::HttpClient(std::chrono::milliseconds limit, qint64 maxReplyBytes, StopTest stopTest)
    : timeout(limit), max_reply_bytes(maxReplyBytes), stopping(std::move(stopTest))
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
    QByteArray body;
    const HttpDownload reply = fetch(url, headers, nullptr, &body);
    return {reply.status, body};
}

HttpDownload HttpClient::download(const QString &url, QIODevice &sink) const
{
    return fetch(url, {}, &sink, nullptr);
}

HttpDownload HttpClient::fetch(const QString &url, const HttpHeaders &headers, QIODevice *sink,
                               QByteArray *body) const
{
    if (stopping && stopping()) {
        throw Stopped();
    }
    const QUrl target = toUrl(url);
    if (!target.isValid() || target.scheme().isEmpty()) {
        throw RequestFailure(RequestFailure::Kind::BadAddress,
                             QStringLiteral("Not a valid address: %1").arg(masked(url)));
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
    bool stopped = false;
    QTimer stopCheck;
    QString failure;     // set when the body is refused or cannot be kept
    QString sinkFailure; // why the sink refused, when it did
    HttpDownload result;
    const auto status = [&reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    const auto refuse = [&](const QString &why) {
        failure = why;
        reply->abort();
    };
    const auto tooLarge = [&](qint64 bytes) {
        // One call for all the values: a second .arg() would take the "%3A"
        // of an address for a place of its own.
        refuse(QStringLiteral("The reply from %1 is too large (%2 MB; at most %3 MB are read)")
                   .arg(masked(url), QString::number(bytes / (1024 * 1024)),
                        QString::number(max_reply_bytes / (1024 * 1024))));
    };
    // Takes what has arrived. The bodies of redirects are no part of the answer.
    const auto take = [&] {
        if (!reply->isOpen()) {
            return; // aborted
        }
        const QByteArray chunk = reply->readAll();
        const int now = status();
        if (chunk.isEmpty() || !failure.isEmpty() || now / 100 == 3) {
            return;
        }
        if (result.head.size() < kHeadBytes) {
            result.head += chunk.left(kHeadBytes - result.head.size());
        }
        result.size += chunk.size();
        if (body) {
            if (result.size > max_reply_bytes) {
                tooLarge(result.size);
                return;
            }
            body->append(chunk);
        } else if (sink && now == 200) {
            errno = 0;
            if (sink->write(chunk) != chunk.size()) {
                // A write cut short by a full disk leaves the device without
                // an error of its own: the system's says why.
                const int code = errno;
                const auto *file = qobject_cast<const QFileDevice *>(sink);
                const QString why = (file && file->error() != QFileDevice::NoError) || code == 0
                                        ? sink->errorString()
                                        : QString::fromLocal8Bit(std::strerror(code));
                sinkFailure = why;
                refuse(QStringLiteral("Cannot keep the download of %1: %2").arg(masked(url), why));
            }
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (body && status() / 100 != 3 && length.isValid() &&
            length.toLongLong() > max_reply_bytes) {
            tooLarge(length.toLongLong());
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&] {
        if (stopping()) {
            stopped = true;
            reply->abort();
        }
    });
    timer.start(timeout);
    if (stopping) {
        stopCheck.start(kStopCheckInterval);
    }
    if (!reply->isFinished()) {
        // Keeps the window from taking input while a request made in the GUI
        // thread is under way.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    stopCheck.stop();
    if (stopped) {
        throw Stopped();
    }
    take();

    if (!sinkFailure.isEmpty()) {
        throw SinkFailure(failure, sinkFailure);
    }
    if (!failure.isEmpty()) {
        throw RequestFailure(RequestFailure::Kind::Refused, failure);
    }
    if (timedOut) {
        const QString seconds = QString::number(std::chrono::duration<double>(timeout).count());
        throw RequestFailure(
            RequestFailure::Kind::TimedOut,
            QStringLiteral("No answer from %1 within %2 seconds").arg(masked(url), seconds),
            QStringLiteral("%1 seconds").arg(seconds));
    }
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) {
        throw RequestFailure(
            RequestFailure::Kind::Unreachable,
            QStringLiteral("Cannot reach %1: %2").arg(masked(url), reply->errorString()),
            reply->errorString());
    }
    // A body shorter than its announced length broke off too, whatever the
    // connection said (a compressed body is announced at its compressed size).
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool shortBody = length.isValid() && !reply->hasRawHeader("Content-Encoding") &&
                           result.size < length.toLongLong();
    if (brokeOff(reply->error()) || shortBody) {
        const QString why =
            shortBody
                ? QStringLiteral("%1 of %2 bytes arrived").arg(result.size).arg(length.toLongLong())
                : reply->errorString();
        throw RequestFailure(
            RequestFailure::Kind::BrokenOff,
            QStringLiteral("The answer from %1 broke off: %2").arg(masked(url), why), why);
    }
    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (redirect.isValid() && code.toInt() / 100 == 3) {
        throw RequestFailure(RequestFailure::Kind::Redirect,
                             QStringLiteral("%1 redirects to an address that is not followed: %2")
                                 .arg(masked(url), masked(redirect.toUrl().toString())));
    }
    result.status = code.toInt();
    return result;
}

} // namespace net
