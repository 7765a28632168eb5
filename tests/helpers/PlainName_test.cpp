// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainName.h"

#include <QtTest>

// Runs PlainName::entry and PlainName::word over one table of names: Qt Test calls names_data to
// fill it, then names once for each row, so a new case needs only a new row.
class PlainNameTest : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
};

void PlainNameTest::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<bool>("word");
    QTest::newRow("word") << "Materials_and_methods" << true << true;
    QTest::newRow("accented word") << QString::fromUtf8("Résumé_2") << true << true;
    QTest::newRow("cluster folder") << "2_87" << true << true;
    // A dot or a blank inside fails word alone; the rows from the empty name on fail both checks.
    QTest::newRow("file with a dot") << "14_191.txt" << true << false;
    QTest::newRow("blank inside") << "a b" << true << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("dot") << "." << false << false;
    QTest::newRow("dot dot") << ".." << false << false;
    QTest::newRow("path") << "../etc" << false << false;
    QTest::newRow("backslash") << "a\\b" << false << false;
    // Joined from parts because a plain C string would end at the NUL and test just "a".
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false
                         << false;
}

void PlainNameTest::names()
{
    QFETCH(QString, name);
    QFETCH(bool, entry);
    QFETCH(bool, word);
    QCOMPARE(PlainName::entry(name), entry);
    QCOMPARE(PlainName::word(name), word);
}

QTEST_GUILESS_MAIN(PlainNameTest)
#include "PlainName_test.moc"
