// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibsvmFile.h"

#include "AtomicFile.h"
#include "Fail.h"
#include "OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <charconv>
#include <stdexcept>
#include <vector>

QString LibsvmFile::vocabularyPath(const QString &path)
{
    // Beside the matrix itself: a link named for it leads to where it is.
    const QFileInfo info(path);
    const QString matrix =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    return matrix + QStringLiteral(".vocabulary");
}

namespace {

QByteArray shortestFloat(float value)
{
    char digits[32];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    return QByteArray(digits, static_cast<int>(written.ptr - digits));
}

} // namespace

void LibsvmFile::write(const QString &path, const numeric::Rows &rows, const QStringList &words)
{
    // A million topic vectors make gigabytes of text: written a piece at a
    // time, never held whole.
    constexpr int kPieceBytes = 1 << 20;
    // A matrix streamed into a pipe or a terminal has no folder of its own
    // for the words beside it.
    const bool file = OutputFile::kind(path) == OutputFile::Kind::File;
    OutputFile::Writer matrix(path);
    QByteArray text;
    text.reserve(kPieceBytes + 4096);
    // Topic vectors are held in single precision: written as the shortest
    // text that reads back as the same float, not as that float's double.
    const bool single = rows.dense().has_value();
    for (Eigen::Index row = 0; row < rows.rows(); ++row) {
        text += '0';
        rows.each(row, [&text, single](Eigen::Index col, double value) {
            if (value != 0) {
                text += ' ';
                text += QByteArray::number(static_cast<qlonglong>(col) + 1);
                text += ':';
                text += single ? shortestFloat(static_cast<float>(value))
                               : QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
            }
        });
        text += '\n';
        if (text.size() >= kPieceBytes) {
            matrix.write(text);
            text.clear();
        }
    }
    matrix.write(text);
    QByteArray vocabulary;
    for (const QString &word : words) {
        vocabulary += word.toUtf8() + '\n';
    }
    matrix.commit();
    if (file) {
        AtomicFile::write_bytes(vocabularyPath(path), vocabulary);
    }
}

numeric::SparseRows LibsvmFile::read(const QString &path, Eigen::Index columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    std::vector<Eigen::Triplet<double, int>> cells;
    int row = 0;
    const auto wrong = [&path, &row](const QString &why) {
        return std::runtime_error(
            QStringLiteral("%1, line %2: %3").arg(path).arg(row + 1).arg(why).toStdString());
    };
    // Line by line: such a file can be larger than one byte array holds.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 1 && fields[0].isEmpty()) {
            continue;
        }
        bool ok = false;
        fields[0].toDouble(&ok);
        if (!ok) {
            throw wrong(QStringLiteral("no label"));
        }
        qint64 previous = 0;
        for (int f = 1; f < fields.size(); ++f) {
            const int colon = fields[f].indexOf(':');
            bool indexOk = false;
            bool valueOk = false;
            const qint64 index = colon > 0 ? fields[f].left(colon).toLongLong(&indexOk) : 0;
            const double value = colon > 0 ? fields[f].mid(colon + 1).toDouble(&valueOk) : 0;
            if (!indexOk || !valueOk || index <= previous || index > columns) {
                throw wrong(QStringLiteral("not a rising index:value within 1 .. %1: %2")
                                .arg(columns)
                                .arg(QString::fromUtf8(fields[f])));
            }
            previous = index;
            cells.emplace_back(row, static_cast<int>(index - 1), value);
        }
        ++row;
    }
    numeric::SparseRows matrix(row, columns);
    matrix.setFromTriplets(cells.begin(), cells.end());
    return matrix;
}
