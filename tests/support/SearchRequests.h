// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlosTestService.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

// The targets ("/search?q=...") of the search requests the test service got, in order.
inline QStringList searchTargets(const testservice::PlosTestService &service)
{
    QStringList targets;
    for (const std::string &t : service.searchRequests()) {
        targets << QString::fromStdString(t);
    }
    return targets;
}

// One parameter of a request target, decoded.
inline QString param(const QString &target, const QString &key)
{
    return QUrlQuery(QUrl(target).query()).queryItemValue(key, QUrl::FullyDecoded);
}
