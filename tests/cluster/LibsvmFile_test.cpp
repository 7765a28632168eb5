// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibsvmFile.h"
#include "TfIdf.h"

#include <QtTest>

#include <cmath>

class LibsvmFileTest : public QObject
{
    Q_OBJECT

private slots:
    void written_and_read_back_the_same();
    void a_matrix_of_many_pieces_is_written_whole();
    void wrong_lines_are_named();
    void words_go_beside_the_matrix_a_link_leads_to();
};

void LibsvmFileTest::written_and_read_back_the_same()
{
    // Weighted rows (values with no short decimal form), an empty row, and
    // the last column in use.
    numeric::DenseRows counts(4, 5);
    counts << 3, 0, 1, 0, 0, //
        0, 0, 0, 0, 0,       //
        1, 7, 0, 2, 0,       //
        0, 1, 0, 0, 9;
    const numeric::SparseRows rows = numeric::tfidf(counts.sparseView());
    QTemporaryDir dir;
    const QString path = dir.filePath("m.libsvm");
    const QStringList words{"alpha", "beta", "gamma", QString::fromUtf8("δέλτα"), "epsilon"};
    LibsvmFile::write(path, rows, words);
    const numeric::SparseRows read = LibsvmFile::read(path, 5);
    QCOMPARE(read.rows(), rows.rows());
    QCOMPARE(numeric::DenseRows(read), numeric::DenseRows(rows)); // bit for bit
    QFile vocabulary(LibsvmFile::vocabularyPath(path));
    QVERIFY(vocabulary.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(vocabulary.readAll()), words.join('\n') + '\n');
    QFile matrix(path);
    QVERIFY(matrix.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = matrix.readAll().split('\n');
    QCOMPARE(lines[1], QByteArray("0"));
    QVERIFY(lines[3].startsWith("0 2:") && lines[3].contains(" 5:"));
}

void LibsvmFileTest::a_matrix_of_many_pieces_is_written_whole()
{
    // Dense rows as a topic space gives them, several megabytes of text: the
    // file is written a piece at a time and must come back whole, with no
    // row cut or doubled where one piece ends.
    const Eigen::Index n = 20000;
    const Eigen::Index d = 12;
    const numeric::DenseRows vectors = numeric::DenseRows::Random(n, d);
    const numeric::SparseRows rows = vectors.sparseView();
    QTemporaryDir dir;
    const QString path = dir.filePath("topics.libsvm");
    QStringList words;
    for (Eigen::Index c = 0; c < d; ++c) {
        words << QStringLiteral("dimension %1").arg(c + 1);
    }
    LibsvmFile::write(path, rows, words);
    QVERIFY(QFileInfo(path).size() > 3 * (1 << 20));
    QCOMPARE(numeric::DenseRows(LibsvmFile::read(path, d)), vectors);
}

void LibsvmFileTest::wrong_lines_are_named()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.libsvm");
    for (const QByteArray &text : {QByteArray("0 1:1\n0 3:1 2:1\n"), QByteArray("0 1:1\n0 6:1\n"),
                                   QByteArray("0 1:1\n0 1-2\n"), QByteArray("0 1:1\nx 1:1\n")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        try {
            LibsvmFile::read(path, 5);
            QFAIL(text.constData());
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(path + ", line 2: "), e.what());
        }
    }
}

// Written through a link, the matrix lands where the link leads, and its
// words beside it there, not beside the link.
void LibsvmFileTest::words_go_beside_the_matrix_a_link_leads_to()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("store"));
    const QString real = dir.filePath("store/m.libsvm");
    QFile made(real);
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    const QString link = dir.filePath("m.libsvm");
    QVERIFY(QFile::link(real, link));
    numeric::DenseRows counts(2, 2);
    counts << 1, 0, 0, 2;
    LibsvmFile::write(link, counts.sparseView(), {"a", "b"});
    QCOMPARE(LibsvmFile::vocabularyPath(link), real + ".vocabulary");
    QVERIFY(QFileInfo(real + ".vocabulary").isFile());
    QVERIFY(!QFileInfo::exists(link + ".vocabulary"));
    QCOMPARE(LibsvmFile::read(link, 2).rows(), 2);
}

QTEST_APPLESS_MAIN(LibsvmFileTest)
#include "LibsvmFile_test.moc"
