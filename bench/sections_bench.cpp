// SPDX-License-Identifier: GPL-3.0-or-later
// Time to cut a manuscript into sections as it grows: many sibling sections
// inside one untitled section (each used to walk the whole of it) and deep
// nesting. Prints the median of 9 rounds per size; linear time shows as a
// constant time per megabyte.
#include "ManuscriptSections.h"

#include <QByteArrayList>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray siblings(int count)
{
    QByteArrayList parts{"<article><body><sec>"};
    for (int i = 0; i < count; ++i) {
        parts << "<sec><title>S" + QByteArray::number(i) + "</title>text</sec>";
    }
    parts << "</sec></body></article>";
    return parts.join();
}

QByteArray nested(int depth)
{
    return "<article><body><sec><title>Top</title>" + QByteArray("<sec>").repeated(depth) + "x" +
           QByteArray("</sec>").repeated(depth) + "</sec></body></article>";
}

double medianMs(const QByteArray &xml)
{
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer timer;
        timer.start();
        const auto sections = ManuscriptSections::parse(xml);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (sections.empty()) {
            std::fprintf(stderr, "no sections\n");
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    std::printf("%-10s %10s %10s %10s\n", "shape", "bytes", "median ms", "ms per MB");
    for (const int count : {10000, 40000, 160000}) {
        const QByteArray xml = siblings(count);
        const double ms = medianMs(xml);
        std::printf("%-10s %10d %10.1f %10.1f\n", "siblings", int(xml.size()), ms,
                    ms / (xml.size() / 1048576.0));
    }
    for (const int depth : {25000, 100000, 400000}) {
        const QByteArray xml = nested(depth);
        const double ms = medianMs(xml);
        std::printf("%-10s %10d %10.1f %10.1f\n", "nested", int(xml.size()), ms,
                    ms / (xml.size() / 1048576.0));
    }
    return 0;
}
