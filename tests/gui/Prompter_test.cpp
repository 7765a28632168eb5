// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestMain.h"
#include "Prompter.h"

#include <QtTest>

class PrompterTest : public QObject
{
    Q_OBJECT

private slots:
    void long_words_get_break_chances();
};

void PrompterTest::long_words_get_break_chances()
{
    const QChar gap(0x200B);
    // Ordinary sentences are left as they are.
    const QString plain = QStringLiteral("The collection ended with an error: no answer. ");
    QCOMPARE(Prompter::breakable(plain), plain);
    // A long address breaks after its separators, and reads the same without the gaps.
    const QString address =
        QStringLiteral("Cannot reach http://api.plos.org/search?q=title%3A"
                       "%22Generated%22&fq=doc_type%3Afull&rows=100&api_key=***");
    const QString broken = Prompter::breakable(address);
    QVERIFY(broken.count(gap) >= 4);
    QCOMPARE(QString(broken).remove(gap), address);
    for (const QString &piece :
         broken.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]")))) {
        QVERIFY2(piece.size() <= 40, qPrintable(piece));
    }
    // A long run without separators is cut every 40 characters.
    const QString run(100, QLatin1Char('x'));
    QCOMPARE(Prompter::breakable(run).count(gap), 2);
}

MORVANE_GUI_TEST_MAIN_NO_ICONS(PrompterTest)
#include "Prompter_test.moc"
