// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The folders used last, the latest first, each once: what File > Open
// Recent offers.
class RecentFolders
{
public:
    static constexpr int kMost = 8;

    explicit RecentFolders(const QStringList &folders = {});

    // `folder` first; the oldest beyond kMost go.
    void add(const QString &folder);
    void clear() { kept.clear(); }
    const QStringList &folders() const { return kept; }

private:
    QStringList kept;
};
