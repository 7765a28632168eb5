// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"

#include <QString>
#include <QStringList>

// A sentence-by-word matrix in the LIBSVM text format, which scikit-learn
// (load_svmlight_file) and Spark MLlib (the "libsvm" data source) read as
// they are: one line per row, "0 index:value index:value ..." with a label of
// 0 (the rows carry no class) and column indexes from 1, rising. Beside it,
// PATH.vocabulary holds the word of each column, one a line.
class LibsvmFile
{
public:
    // Writes both files, each whole or not at all; a matrix that goes into a
    // pipe or a terminal is written straight into it, without the words.
    // Throws std::runtime_error naming a file that cannot be written.
    static void write(const QString &path, const numeric::Rows &rows, const QStringList &words);
    static void write(const QString &path, const numeric::SparseRows &rows,
                      const QStringList &words)
    {
        write(path, numeric::Rows(rows), words);
    }
    // The matrix of a file of `columns` columns. Throws std::runtime_error
    // naming the line that is no LIBSVM row or holds a column outside 1 ..
    // columns.
    static numeric::SparseRows read(const QString &path, Eigen::Index columns);

    static QString vocabularyPath(const QString &path);
};
