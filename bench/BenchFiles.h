// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks that read a run's sentence list and vocabulary share:
// the first column of such a file, a clock and medians.

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The lines of a file up to their first tab; the process ends when the file
// cannot be read.
inline QStringList firstColumn(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            lines << QString::fromUtf8(line.split('\t').front());
        }
    }
    return lines;
}

// The number of lines of a file (0 when it cannot be read), such as the
// words of a matrix's vocabulary file.
inline long lineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    long lines = 0;
    while (!file.atEnd()) {
        lines += file.read(1 << 20).count('\n');
    }
    return lines;
}

} // namespace bench
