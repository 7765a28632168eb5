// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestMain.h"
#include "Prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QtTest>

class PrompterTest : public QObject
{
    Q_OBJECT

private slots:
    void long_words_get_break_chances();
    void a_copied_box_has_no_break_chances();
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

// The break chances are for the eye: what a user copies from the box is the
// message as written, a path that can be pasted into a shell.
void PrompterTest::a_copied_box_has_no_break_chances()
{
    const QString path = QStringLiteral("/home/someone/corpora/ocean-acidification-2026/"
                                        "abstract/_10_1371_journal_pone_0000001.txt");
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QApplication::setActiveWindow(box);
        QTest::keySequence(box, QKeySequence::Copy);
        box->close();
    });
    Prompter::dialogs().warn(nullptr, QStringLiteral("Cannot write %1. ").arg(path),
                             QStringLiteral("No space left on device"));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Cannot write %1. \n\nNo space left on device").arg(path));
}

MORVANE_GUI_TEST_MAIN_NO_ICONS(PrompterTest)
#include "Prompter_test.moc"
