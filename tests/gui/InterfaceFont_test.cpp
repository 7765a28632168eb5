// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceFont.h"

#include <QtTest>

namespace {

// Stands in for the system's fonts, so the choice for any platform can be tested on any machine.
// It answers from a given list and writes down substitutions instead of making them.
class FakeCatalog : public InterfaceFont::Catalog
{
public:
    explicit FakeCatalog(QStringList listed) : families(std::move(listed)) {}
    bool hasFamily(const QString &family) const override { return families.contains(family); }
    QString defaultFamily(const QFont &) const override { return QStringLiteral("Fallback Sans"); }
    void insertSubstitution(const QString &family, const QString &substitute) override
    {
        // The text has the same "family -> substitute" form as the expected strings in the data
        // rows.
        substitutions << family + QStringLiteral(" -> ") + substitute;
    }

    const QStringList families;
    QStringList substitutions;
};

QFont defaultFont()
{
    // No row expects this family, so a chosen font that merely kept its default family would fail.
    // The size of 13 has to survive the choice.
    QFont font(QStringLiteral("Some Default"));
    font.setPointSize(13);
    return font;
}

} // namespace

// Checks InterfaceFont in three steps: the font chosen for a platform, the release test behind the
// macOS substitution, and the style sheet text made from a font. The first two are driven by data
// rows.
class InterfaceFontTest : public QObject
{
    Q_OBJECT

private slots:
    void choice_per_platform_data();
    void choice_per_platform();
    void mac_release_test_data();
    void mac_release_test();
    void style_sheet_is_exact();
};

void InterfaceFontTest::choice_per_platform_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("family"); // empty: the application font is not set
    QTest::addColumn<QStringList>("substitutions");

    // The platform travels as an int, which a test column can hold without registering a type, and
    // is cast back in the test.
    const auto os = [](Platform p) { return static_cast<int>(p); };
    const QString lucida = QStringLiteral(".Lucida Grande UI -> Lucida Grande");
    QTest::newRow("windows prefers Segoe UI")
        << os(Platform::Windows) << "10" << QStringList{"Calibri", "Segoe UI"} << "Segoe UI"
        << QStringList{};
    QTest::newRow("windows falls back to Calibri")
        << os(Platform::Windows) << "10" << QStringList{"Calibri"} << "Calibri" << QStringList{};
    QTest::newRow("windows without either")
        << os(Platform::Windows) << "10" << QStringList{} << "Fallback Sans" << QStringList{};
    QTest::newRow("macOS 10.9.5 substitutes")
        << os(Platform::MacOS) << "10.9.5" << QStringList{"Lucida Grande"} << "Lucida Grande"
        << QStringList{lucida};
    // Read as 10.1, the release lies below 10.9, so Lucida Grande is still chosen but no
    // substitution is made.
    QTest::newRow("macOS 10.15.7 reads as 10.1")
        << os(Platform::MacOS) << "10.15.7" << QStringList{"Lucida Grande"} << "Lucida Grande"
        << QStringList{};
    // The substitution depends on the release alone: it is expected even though the font is not
    // installed and the fallback family is used.
    QTest::newRow("macOS 11.6 without Lucida Grande")
        << os(Platform::MacOS) << "11.6" << QStringList{} << "Fallback Sans" << QStringList{lucida};
    // Families that other platforms would pick are listed as installed, to show that they are
    // ignored here.
    QTest::newRow("linux keeps the default")
        << os(Platform::Linux) << "12" << QStringList{"Segoe UI", "Lucida Grande"} << ""
        << QStringList{};
    QTest::newRow("other systems keep the default")
        << os(Platform::Other) << "" << QStringList{"Calibri"} << "" << QStringList{};
}

void InterfaceFontTest::choice_per_platform()
{
    QFETCH(int, platform);
    QFETCH(QString, release);
    QFETCH(QStringList, installed);
    QFETCH(QString, family);
    QFETCH(QStringList, substitutions);

    FakeCatalog catalog(installed);
    const std::optional<QFont> chosen =
        InterfaceFont::choose(static_cast<Platform>(platform), release, defaultFont(), catalog);
    // Compared before the branch below, so rows that expect no font also prove that nothing was
    // substituted.
    QCOMPARE(catalog.substitutions, substitutions);
    if (family.isEmpty()) {
        QVERIFY(!chosen);
        return;
    }
    QVERIFY(chosen);
    QCOMPARE(chosen->family(), family);
    QCOMPARE(chosen->pointSize(), 13);
}

void InterfaceFontTest::mac_release_test_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("substitutes");
    QTest::newRow("10.9.5") << "10.9.5" << true;
    QTest::newRow("10.9") << "10.9" << true;
    // Below the 10.9 limit. The two rows after it look newer but read as 10.1, so they give false
    // as well.
    QTest::newRow("10.8.5") << "10.8.5" << false;
    QTest::newRow("10.15.7") << "10.15.7" << false;
    QTest::newRow("10.10") << "10.10" << false;
    QTest::newRow("11.6") << "11.6" << true;
    QTest::newRow("11") << "11" << true;
    QTest::newRow("14.2.1") << "14.2.1" << true;
    // Text that is no number, and an empty release, count as not needing the substitution.
    QTest::newRow("unreadable") << "abc" << false;
    QTest::newRow("empty") << "" << false;
}

void InterfaceFontTest::mac_release_test()
{
    QFETCH(QString, release);
    QFETCH(bool, substitutes);
    QCOMPARE(InterfaceFont::needsLucidaSubstitution(release), substitutes);
}

void InterfaceFontTest::style_sheet_is_exact()
{
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(9);
    QCOMPARE(InterfaceFont::styleSheet(font),
             QStringLiteral(" * {font-family: 'Calibri';font-size: 9pt;}"));
    // A fractional size has to come out as a whole number: 10.4 gives 10pt.
    font.setPointSizeF(10.4);
    QCOMPARE(InterfaceFont::styleSheet(font),
             QStringLiteral(" * {font-family: 'Calibri';font-size: 10pt;}"));
}

QTEST_MAIN(InterfaceFontTest)
#include "InterfaceFont_test.moc"
