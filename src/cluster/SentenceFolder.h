// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

#include <chrono>
#include <memory>

// The scratch folder that holds one run's sentence files. It is removed with
// its contents when the last holder lets go of it: the engine that made it,
// and whoever still shows or reuses its sentences (the tab while its points
// are on the canvas, the command line until it exits).
class SentenceFolder
{
public:
    // Makes a new folder "morvane-sentences-XXXXXX" in the temporary folder;
    // throws std::runtime_error when it cannot.
    static std::shared_ptr<const SentenceFolder> create();
    ~SentenceFolder();
    SentenceFolder(const SentenceFolder &) = delete;
    SentenceFolder &operator=(const SentenceFolder &) = delete;

    const QString &path() const { return folder; }

    // Removes the sentence folders of runs that ended without removing their
    // own (a killed process): only folders of that name in the temporary
    // folder, and only those whose owner is gone. A folder's owner holds a
    // lock on its file ".lock" while it lives; a folder without one (of an
    // older version) goes once it has not changed for `age`. Returns how
    // many went.
    static int removeStale(std::chrono::hours age = std::chrono::hours(24));

    static constexpr char kLockFile[] = ".lock";

private:
    SentenceFolder(QString path, int lock);
    const QString folder;
    const int lockFd; // held while the folder lives
};

using SentenceFolderHold = std::shared_ptr<const SentenceFolder>;
Q_DECLARE_METATYPE(SentenceFolderHold)
