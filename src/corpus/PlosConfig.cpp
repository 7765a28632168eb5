// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosConfig.h"

#include <QUrl>
#include <QtGlobal>

#include <stdexcept>

namespace {

// Builds the service settings from environment variables, starting from the struct's defaults and
// replacing only what is set to something other than blanks. Each address passes through
// baseAddress, which returns the fallback, throws, or hands back a trimmed address; the key and
// the timeout are checked in fromEnvironment itself. The first unusable value throws, so a caller
// gets a complete configuration or none.
QString baseAddress(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty()) {
        return fallback;
    }
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty()) {
        throw std::invalid_argument(QStringLiteral("%1 is not an http or https address: %2")
                                        .arg(QLatin1String(variable), value)
                                        .toStdString());
    }
    QString address = value;
    // Paths such as "/search" are appended to this address, so a slash left at its end would give
    // "//search".
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return address;
}

} // namespace

PlosConfig PlosConfig::fromEnvironment()
{
    PlosConfig config;
    config.search_url = baseAddress("MORVANE_SEARCH_URL", config.search_url);
    config.journal_url = baseAddress("MORVANE_JOURNAL_URL", config.journal_url);
    config.api_key = qEnvironmentVariable("MORVANE_API_KEY").trimmed();
    // The key goes into a URL as it is: only letters, digits and underscores.
    // The message never shows the key itself.
    for (const QChar c : config.api_key) {
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            throw std::invalid_argument(
                "MORVANE_API_KEY may hold only letters, digits and underscores");
        }
    }
    const QString timeout = qEnvironmentVariable("MORVANE_HTTP_TIMEOUT").trimmed();
    if (!timeout.isEmpty()) {
        bool ok = false;
        const double seconds = timeout.toDouble(&ok);
        // The negated comparison also rejects NaN, which a test for seconds <= 0 would let
        // through; the upper bound is one day.
        if (!ok || !(seconds > 0) || seconds > 24 * 3600) {
            throw std::invalid_argument(
                QStringLiteral("MORVANE_HTTP_TIMEOUT is not a number of seconds: %1")
                    .arg(timeout)
                    .toStdString());
        }
        // Fractions of a second count: 2.5 becomes 2500 ms.
        config.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return config;
}
