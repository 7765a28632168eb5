// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vectorizer.h"

#include "Fail.h"
#include "ParallelFailure.h"
#include "WordCharacters.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// Turns texts into sparse rows of word counts. A constructor fixes which word goes to which
// column; tokens() cuts a text into lower-case words, and count_texts() looks them up on several
// threads and puts the rows together on one. count_files() reads its files and goes the same way.
Vectorizer::Vectorizer(const QStringList &vocabulary)
{
    for (int i = 0; i < vocabulary.size(); ++i) {
        columns.insert(vocabulary[i], i);
    }
    // The words must differ: of "a", "b", "a" the last "a" would get column 2 in a matrix of width
    // 2.
    width = columns.size();
}

Vectorizer::Vectorizer(QHash<QString, int> wordColumns, int columnCount)
    : columns(std::move(wordColumns)), width(columnCount)
{}

QStringList Vectorizer::tokens(const QString &text)
{
    QStringList found;
    const QVector<uint> points = text.toLower().toUcs4();
    int start = -1;
    // Runs one step past the end, so that a word that ends the text is closed too.
    for (int i = 0; i <= points.size(); ++i) {
        const bool word = i < points.size() && isWordCharacter(points[i]);
        if (word && start < 0) {
            start = i;
        } else if (!word && start >= 0) {
            // In "a cell" the run from 0 to 1 is dropped, and the one from 2 to 6 gives "cell".
            if (i - start >= 2) {
                found << QString::fromUcs4(points.constData() + start, i - start);
            }
            start = -1;
        }
    }
    return found;
}

numeric::SparseRows Vectorizer::count_texts(const QStringList &texts,
                                            const numeric::StopCheck &stop) const
{
    // Rows are counted on the threads, then put together in order; the stop
    // is asked between blocks of them.
    constexpr int kTextsPerCheck = 65536;
    // One slot a text, made beforehand, so that the threads write without a lock.
    std::vector<std::vector<std::pair<int, int>>> rows(static_cast<size_t>(texts.size()));
    for (int first = 0; first < texts.size(); first += kTextsPerCheck) {
        numeric::throw_if_stopped(stop);
        const int last = std::min(first + kTextsPerCheck, static_cast<int>(texts.size()));
        numeric::ParallelFailure failure;
#pragma omp parallel for schedule(dynamic, 256)
        for (int row = first; row < last; ++row) {
            // An exception must not leave an OpenMP loop; it is held and thrown again after the
            // block.
            failure.run([&] {
                // An ordered map, so that a row's cells are inserted below by ascending column.
                std::map<int, int> counts;
                for (const QString &token : tokens(texts[row])) {
                    const auto column = columns.constFind(token);
                    if (column != columns.constEnd()) {
                        ++counts[*column];
                    }
                }
                rows[static_cast<size_t>(row)].assign(counts.begin(), counts.end());
            });
        }
        failure.rethrow();
    }
    numeric::SparseRows matrix(texts.size(), width);
    std::vector<int> sizes;
    sizes.reserve(rows.size());
    for (const auto &cells : rows) {
        sizes.push_back(static_cast<int>(cells.size()));
    }
    // With the room for each row set aside, the inserts need not move cells already placed.
    matrix.reserve(sizes);
    for (size_t row = 0; row < rows.size(); ++row) {
        for (const auto &[column, count] : rows[row]) {
            matrix.insert(static_cast<Eigen::Index>(row), column) = count;
        }
    }
    matrix.makeCompressed();
    return matrix;
}

numeric::SparseRows Vectorizer::count_files(const QStringList &paths) const
{
    QStringList texts;
    texts.reserve(paths.size());
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Cannot read the sentence file %1: %2")
                     .arg(path, file.errorString()));
        }
        texts << QString::fromUtf8(file.readAll());
    }
    return count_texts(texts);
}

WordCounter Vectorizer::matchable(const WordCounter &counted)
{
    WordCounter found;
    for (const auto &[word, count] : counted.items()) {
        // "cell" comes back as itself and is kept; "Cell" and "t-cell" both come back as "cell"
        // and are not.
        if (tokens(word) == QStringList{word}) {
            found.add(word, count);
        }
    }
    return found;
}
