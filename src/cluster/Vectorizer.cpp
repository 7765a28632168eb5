// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vectorizer.h"

#include "WordCharacters.h"

#include <QFile>

#include <map>
#include <stdexcept>
#include <vector>

namespace {} // namespace

Vectorizer::Vectorizer(const QStringList &vocabulary)
{
    for (int i = 0; i < vocabulary.size(); ++i) {
        columns.insert(vocabulary[i], i);
    }
}

QStringList Vectorizer::tokens(const QString &text)
{
    QStringList found;
    const QVector<uint> points = text.toLower().toUcs4();
    int start = -1;
    for (int i = 0; i <= points.size(); ++i) {
        const bool word = i < points.size() && isWordCharacter(points[i]);
        if (word && start < 0) {
            start = i;
        } else if (!word && start >= 0) {
            if (i - start >= 2) {
                found << QString::fromUcs4(points.constData() + start, i - start);
            }
            start = -1;
        }
    }
    return found;
}

numeric::SparseRows Vectorizer::count_texts(const QStringList &texts) const
{
    std::vector<Eigen::Triplet<double, int>> cells;
    for (int row = 0; row < texts.size(); ++row) {
        std::map<int, int> counts;
        for (const QString &token : tokens(texts[row])) {
            const auto column = columns.constFind(token);
            if (column != columns.constEnd()) {
                ++counts[*column];
            }
        }
        for (const auto &[column, count] : counts) {
            cells.emplace_back(row, column, count);
        }
    }
    numeric::SparseRows matrix(texts.size(), columns.size());
    matrix.setFromTriplets(cells.begin(), cells.end());
    return matrix;
}

numeric::SparseRows Vectorizer::count_files(const QStringList &paths) const
{
    QStringList texts;
    texts.reserve(paths.size());
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(QStringLiteral("Cannot read the sentence file %1: %2")
                                         .arg(path, file.errorString())
                                         .toStdString());
        }
        texts << QString::fromUtf8(file.readAll());
    }
    return count_texts(texts);
}
