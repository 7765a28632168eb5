// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <utility>

class QIODevice;

namespace net {

struct HttpResponse
{
    int status = 0;
    QByteArray body;
};

// What a download to a device brought: the status, the first bytes of the
// body (for a look at its kind) and its size.
struct HttpDownload
{
    int status = 0;
    QByteArray head;
    qint64 size = 0;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Thrown by a request that was given up because its caller asked to stop.
struct Stopped
{};

// A request that failed, with its kind carried as a value beside the words a
// user reads: callers that say it shorter ("timed out") ask the kind, never
// the message.
class RequestFailure : public std::runtime_error
{
public:
    enum class Kind {
        BadAddress,  // not a URL that can be asked
        TimedOut,    // no whole answer within the time limit
        Unreachable, // no HTTP answer at all (refused, no such host, ...)
        BrokenOff,   // the answer ended before its end
        Refused,     // the answer was not taken (too large, not kept)
        Redirect,    // sent on to an address that is not followed
    };
    RequestFailure(Kind failureKind, const QString &message, QString why = QString())
        : std::runtime_error(message.toStdString()), kind(failureKind), detail(std::move(why))
    {}
    const Kind kind;
    // The system's or the connection's own words ("Connection refused"),
    // where there are any.
    const QString detail;
};

// A download whose sink would not take what arrived (a full disk): the
// fault is the sink's, not the service's.
class SinkFailure : public RequestFailure
{
public:
    SinkFailure(const QString &message, const QString &why)
        : RequestFailure(Kind::Refused, message, why), reason(why)
    {}
    const QString reason; // the system's words ("No space left on device")
};

// Blocking HTTP GET in the calling thread. Redirects are followed, but never
// from https to http. A request that takes longer than the time limit, that
// gets no HTTP answer at all, or whose answer breaks off before its end
// throws RequestFailure (a std::runtime_error) of its kind; any complete HTTP
// answer, error statuses included, is returned to the caller. The stop test
// is asked several times a second while a request is under way: when it says
// yes, the request is given up and Stopped is thrown.
class HttpClient
{
public:
    // Replies held in memory are read up to this size.
    static constexpr qint64 kDefaultMaxReplyBytes = qint64(256) << 20;

    using StopTest = std::function<bool()>;

    explicit HttpClient(std::chrono::milliseconds limit,
                        qint64 max_reply_bytes = kDefaultMaxReplyBytes, StopTest stopTest = {});
    HttpClient(std::chrono::milliseconds limit, StopTest stopTest)
        : HttpClient(limit, kDefaultMaxReplyBytes, std::move(stopTest))
    {}

    // The whole reply in memory; throws when its body is larger than the cap.
    HttpResponse get(const QString &url, const HttpHeaders &headers = {}) const;
    // Streams the body of a 200 reply into `sink` as it arrives (the body of
    // any other status is dropped), so a large file is never held whole. A
    // failure may leave part of the body in `sink`: write to a temporary file
    // and keep it only when this returns. A sink that takes less than it is
    // given throws SinkFailure, with the system's reason.
    HttpDownload download(const QString &url, QIODevice &sink) const;

    // The URL as it goes on the wire: characters that may not stand in a URL
    // (blanks, double quotes, non-ASCII, ...) are percent-encoded, while the
    // percent escapes already in the text pass unchanged.
    static QUrl toUrl(const QString &text);

    // `url` with the value of its api_key parameter masked, for messages.
    static QString masked(const QString &url);

private:
    HttpDownload fetch(const QString &url, const HttpHeaders &headers, QIODevice *sink,
                       QByteArray *body) const;

    const std::chrono::milliseconds timeout;
    const qint64 max_reply_bytes;
    const StopTest stopping;
};

} // namespace net
