// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestMain.h"

#include <QIcon>
#include <QImage>
#include <QResource>
#include <QtTest>

// Checks the icons compiled into the program as Qt resources. A data table pairs file names with
// pixel sizes, and the test it feeds runs once per row, looking up the entry, its storage and the
// decoded image. A separate test counts the folder's entries and loads two icons by a shorter path
// spelling.
class IconsTest : public QObject
{
    Q_OBJECT

private slots:
    void uncompressed_images_data();
    void uncompressed_images();
    void short_form_names_resolve_to_same_image();
};

void IconsTest::uncompressed_images_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("add") << "add.png" << QSize(16, 16);
    QTest::newRow("search") << "search.png" << QSize(32, 32);
    QTest::newRow("stop") << "stop.png" << QSize(16, 16);
    QTest::newRow("hourglass") << "hourglass.png" << QSize(16, 16);
    QTest::newRow("page_white_get") << "page_white_get.png" << QSize(16, 16);
    QTest::newRow("folder_add") << "folder_add.png" << QSize(16, 16);
    QTest::newRow("folder_go") << "folder_go.png" << QSize(16, 16);
    QTest::newRow("delete") << "delete.png" << QSize(16, 16);
    QTest::newRow("arrow_join") << "arrow_join.png" << QSize(16, 16);
    QTest::newRow("arrow_divide") << "arrow_divide.png" << QSize(16, 16);
    QTest::newRow("arrow_undo") << "arrow_undo.png" << QSize(16, 16);
    QTest::newRow("helvik_grey") << "helvik_grey.png" << QSize(499, 504);
}

void IconsTest::uncompressed_images()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString resource = QStringLiteral(":/icons/") + name;
    const QResource entry(resource);
    QVERIFY2(entry.isValid(), qPrintable(resource));
    QCOMPARE(entry.compressionAlgorithm(), QResource::NoCompression);
    const QImage image(resource);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
}

void IconsTest::short_form_names_resolve_to_same_image()
{
    // Twelve is the number of rows in the data table, so an icon added to the folder without a row
    // there fails here.
    QCOMPARE(QDir(QStringLiteral(":/icons")).entryList().size(), 12);
    for (const char *name : {"add.png", "delete.png"}) {
        const QImage full(QStringLiteral(":/icons/") + QLatin1String(name));
        const QImage shortForm(QStringLiteral(":icons/") + QLatin1String(name));
        // Two null images would compare equal, so the comparison below proves something only once
        // this has passed.
        QVERIFY(!shortForm.isNull());
        QCOMPARE(shortForm, full);
        QVERIFY(!QIcon(QStringLiteral(":icons/") + QLatin1String(name)).isNull());
    }
}

MORVANE_GUI_TEST_MAIN(IconsTest)
#include "Icons_test.moc"
