// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpClient.h"
#include "PlosTestService.h"

#include <QBuffer>
#include <QtTest>

#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;

// Drives net::HttpClient against a local PlosTestService and checks what reaches the service, what
// comes back and which failure is thrown. initTestCase starts one service, which the ordinary
// tests reach through base(). Its log of requests is shared too, so the two tests that read it
// clear it first. Tests that stall, close or cut off a service start one of their own, which keeps
// the altered behaviour out of the other tests.
class HttpClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void escapes_what_may_not_stand_in_url_and_keeps_escapes();
    void returns_error_statuses_and_headers_reach_server();
    void follows_redirects();
    void time_limit_is_a_clear_failure();
    void stop_test_gives_a_request_up();
    void unreachable_service_is_a_clear_failure();
    void key_is_masked_in_messages();
    void answers_that_break_off_or_are_too_large_fail();
    void download_streams_only_a_whole_200_body();

private:
    // Valid only between initTestCase and cleanupTestCase, since it dereferences service.
    QString base() const { return QString::fromStdString(service->baseUrl()); }
    std::unique_ptr<testservice::PlosTestService> service;
};

void HttpClientTest::initTestCase()
{
    service = std::make_unique<testservice::PlosTestService>();
    service->start();
}

void HttpClientTest::cleanupTestCase()
{
    service.reset();
}

void HttpClientTest::escapes_what_may_not_stand_in_url_and_keeps_escapes()
{
    // Without this, requests of earlier tests would break the count of one and front() below.
    service->clearRequests();
    const net::HttpClient http(10s);
    // Mixes raw characters with ready escapes: the raw quote becomes %22, while the %22 already
    // there stays as it is and does not turn into %2522. Parentheses and the colon pass unescaped.
    http.get(base() + QString::fromUtf8("/search?q=(title:\"A b\")&x=%3A%22&y=é|{}^`<>\\"));
    QCOMPARE(service->requests().size(), size_t(1));
    QCOMPARE(
        QString::fromStdString(service->requests().front()),
        QStringLiteral("/search?q=(title:%22A%20b%22)&x=%3A%22&y=%C3%A9%7C%7B%7D%5E%60%3C%3E%5C"));
}

void HttpClientTest::returns_error_statuses_and_headers_reach_server()
{
    const net::HttpClient http(10s);
    // An error status is an answer, so get returns it; exceptions are for requests that bring no
    // complete answer.
    const net::HttpResponse missing =
        http.get(base() + QStringLiteral("/plosone/article/file?id=nope&type=printable"));
    QCOMPARE(missing.status, 404);
    const net::HttpResponse found = http.get(
        base() +
            QStringLiteral("/plosone/article/file?id=10.1371/journal.pone.0000001&type=printable"),
        {{"Content-Type", "application/json"}});
    QCOMPARE(found.status, 200);
    QVERIFY(found.body.startsWith("%PDF-"));
}

void HttpClientTest::follows_redirects()
{
    service->clearRequests();
    const net::HttpClient http(10s);
    // The target's own ?, = and & are escaped so that they stay inside the value of "to". A bare &
    // would end that value after the id and make type a parameter of /redirect.
    const net::HttpResponse reply =
        http.get(base() + QStringLiteral("/redirect?to=/plosone/article/file%3Fid%3D10.1371/"
                                         "journal.pone.0000001%26type%3Dprintable"));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body.startsWith("%PDF-"));
    // Both the address asked for and the one it redirects to were requested
    // (a client may send a request again on a fresh connection).
    const std::vector<std::string> targets = service->requests();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    QVERIFY(std::any_of(targets.begin(), targets.end(),
                        [](const std::string &t) { return t.rfind("/redirect?", 0) == 0; }));
    QVERIFY(std::any_of(targets.begin(), targets.end(), [](const std::string &t) {
        return t.rfind("/plosone/article/file?id=10.1371", 0) == 0;
    }));
}

void HttpClientTest::time_limit_is_a_clear_failure()
{
    testservice::PlosTestService stalled;
    stalled.start();
    stalled.failSearch(testservice::SearchFailure::Stall);
    // Short enough to keep the test quick, and a fraction of a second, so the message has to say
    // 0.2 and not a rounded 0.
    const net::HttpClient http(200ms);
    try {
        http.get(QString::fromStdString(stalled.baseUrl()) +
                 QStringLiteral("/search?q=title%3A%22x%22&api_key=SECRET_KEY"));
        // Reached only if get returns; without it the test would pass with none of the checks in
        // the handler run.
        QFAIL("a stalled request must fail");
    } catch (const net::RequestFailure &e) {
        QCOMPARE(e.kind, net::RequestFailure::Kind::TimedOut);
        QCOMPARE(e.detail, QStringLiteral("0.2 seconds"));
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(QStringLiteral("No answer from")), qPrintable(message));
        // The address's own escapes are not taken for places of the message.
        QVERIFY2(message.contains(QStringLiteral("q=title%3A%22x%22")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("within 0.2 seconds")), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("SECRET_KEY")));
    }
}

// Asked for while a request waits on a silent service, a stop ends it long
// before its time limit; asked for before, no request is sent.
void HttpClientTest::stop_test_gives_a_request_up()
{
    testservice::PlosTestService stalled;
    stalled.start();
    stalled.failSearch(testservice::SearchFailure::Stall);
    int asked = 0;
    // The stop test answers false three times and true from the fourth call on. The hour's limit
    // leaves the stop as the only thing that can end the wait in reasonable time.
    const net::HttpClient http(std::chrono::hours(1), [&asked] { return ++asked > 3; });
    const QString url = QString::fromStdString(stalled.baseUrl()) + QStringLiteral("/search?q=x");
    QVERIFY_EXCEPTION_THROWN(http.get(url), net::Stopped);
    QCOMPARE(stalled.searchRequests().size(), size_t(1));
    // The counter is not reset, so this request is refused at its first asking and the service's
    // count stays at one.
    QVERIFY_EXCEPTION_THROWN(http.get(url), net::Stopped);
    QCOMPARE(stalled.searchRequests().size(), size_t(1));
    stalled.release();
}

void HttpClientTest::unreachable_service_is_a_clear_failure()
{
    testservice::PlosTestService closed;
    // Starting and then stopping a service yields a port number that nothing listens on any more,
    // without guessing a free one.
    const int port = closed.start();
    closed.stop();
    const net::HttpClient http(10s);
    try {
        http.get(QStringLiteral("http://127.0.0.1:%1/search?q=x").arg(port));
        QFAIL("a closed port must fail");
    } catch (const net::RequestFailure &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(
                     QStringLiteral("Cannot reach http://127.0.0.1:")),
                 e.what());
        // The kind is a value, and the connection's words come apart.
        QCOMPARE(e.kind, net::RequestFailure::Kind::Unreachable);
        QVERIFY(QString::fromUtf8(e.what()).endsWith(e.detail) && !e.detail.isEmpty());
    }
    // Text that is no address must fail too, but only as some std::runtime_error; its kind is not
    // checked.
    QVERIFY_EXCEPTION_THROWN(http.get(QStringLiteral("no address at all")), std::runtime_error);
}

void HttpClientTest::key_is_masked_in_messages()
{
    // With the key in the middle, masking must end at the next & and keep rows=1; in the second
    // case no & follows and it runs to the end.
    QCOMPARE(net::HttpClient::masked(QStringLiteral("https://h/search?q=a&api_key=AbC_123&rows=1")),
             QStringLiteral("https://h/search?q=a&api_key=***&rows=1"));
    QCOMPARE(net::HttpClient::masked(QStringLiteral("https://h/search?api_key=AbC_123")),
             QStringLiteral("https://h/search?api_key=***"));
}

void HttpClientTest::answers_that_break_off_or_are_too_large_fail()
{
    testservice::PlosTestService hostile;
    hostile.start();
    const QString file = QString::fromStdString(hostile.baseUrl()) +
                         QStringLiteral("/plosone/article/file?id=x%3Ay&type=printable");
    const std::string body = "%PDF-" + std::string(200000, 'x');
    // Gives the message of the failure, or an empty string when the request succeeds. A check with
    // contains() therefore fails on an unexpected success, and comparing with QString() asserts
    // success.
    const auto failure = [&](const net::HttpClient &http, bool toDevice) {
        try {
            if (toDevice) {
                QBuffer sink;
                sink.open(QIODevice::WriteOnly);
                http.download(file, sink);
            } else {
                http.get(file);
            }
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };

    testservice::Reply cut{200, body, "application/pdf"};
    // Falls inside the body of 200,005 bytes (five of "%PDF-" and 200,000 of filler), so the
    // answer ends about halfway.
    cut.cutAfter = 100000;
    hostile.setFileReply("printable", cut);
    for (const bool toDevice : {false, true}) {
        const QString message = failure(net::HttpClient(10s), toDevice);
        QVERIFY2(message.contains(QStringLiteral("broke off")), qPrintable(message));
    }

    // The same body, now whole, so that only its size can make the next request fail.
    hostile.setFileReply("printable", testservice::Reply{200, body, "application/pdf"});
    // Here the second argument caps the size of an answer: 1000 against 200,005 bytes. In the test
    // of stopping, that place takes the stop function.
    const QString large = failure(net::HttpClient(10s, 1000), false);
    QVERIFY2(large.contains(QStringLiteral("is too large")), qPrintable(large));
    // The address's own escapes are not taken for places of the message.
    QVERIFY2(large.contains(QStringLiteral("id=x%3Ay&")), qPrintable(large));
    QCOMPARE(failure(net::HttpClient(10s, 1000), true), QString()); // a download has no cap
}

void HttpClientTest::download_streams_only_a_whole_200_body()
{
    const net::HttpClient http(10s);
    QBuffer found;
    found.open(QIODevice::WriteOnly);
    const net::HttpDownload pdf = http.download(
        base() +
            QStringLiteral("/plosone/article/file?id=10.1371/journal.pone.0000001&type=printable"),
        found);
    QCOMPARE(pdf.status, 200);
    // The reported size must equal what arrived in the device, so a caller can rely on it without
    // measuring.
    QCOMPARE(pdf.size, qint64(found.data().size()));
    QVERIFY(found.data().startsWith("%PDF-"));
    // head repeats the first 64 bytes of the body; left(64) gives all of a shorter one.
    QCOMPARE(pdf.head, found.data().left(64));

    QBuffer missing;
    missing.open(QIODevice::WriteOnly);
    // The status comes back as with get, but the device stays empty, so the body of an error
    // answer is not mistaken for the file asked for.
    const net::HttpDownload none = http.download(
        base() + QStringLiteral("/plosone/article/file?id=nope&type=printable"), missing);
    QCOMPARE(none.status, 404);
    QVERIFY(missing.data().isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClient_test.moc"
