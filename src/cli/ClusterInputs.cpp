// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterInputs.h"

#include "Console.h"
#include "Fail.h"

#include <QFile>

namespace cli {

// Turns text files into the values a clustering takes in. The readers of labels and vocabulary
// both go through lines, which decodes the file as UTF-8 and splits it at newlines. A file that
// does not open, or the first line that does not parse, ends the reading through fail.
QStringList ClusterInputs::lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // A null QString equals an empty one, so this also drops the piece after a final newline. It
    // follows the chop, as a lone carriage return is empty only then.
    lines.removeAll(QString());
    return lines;
}

std::vector<qint64> ClusterInputs::labels(const QString &path)
{
    std::vector<qint64> labels;
    for (const QString &line : lines(path)) {
        bool ok = false;
        labels.push_back(line.trimmed().toLongLong(&ok));
        if (!ok) {
            fail(QStringLiteral("%1: not a whole number: %2").arg(path, printable(line)));
        }
    }
    return labels;
}

WordCounter ClusterInputs::vocabulary(const QString &path)
{
    WordCounter counter;
    for (const QString &line : lines(path)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        // Without exactly two fields ok stays false, so a missing or extra tab fails as a bad
        // number does.
        const long long count = fields.size() == 2 ? fields[1].toLongLong(&ok) : 0;
        if (!ok) {
            fail(QStringLiteral("%1: not a word<TAB>count line: %2").arg(path, line));
        }
        counter.add(fields[0], count);
    }
    return counter;
}

} // namespace cli
