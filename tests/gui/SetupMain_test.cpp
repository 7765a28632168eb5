// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionHandler.h"
#include "GuiTestMain.h"
#include "MainWindow.h"
#include "PlosTestService.h"
#include "SetupMain.h"

#include <QDir>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Checks application setup from the outside: startupSettings(), configureApplication() and
// finishMainWindow() run against the live QApplication, and the tests look at the resulting names,
// font, style sheet and window. FakeCatalog answers the font lookup from a fixed list, so a test
// decides which families count as installed whatever the machine has. The tests share one
// application object, so init() records its font and style name and clears the sheet, and
// cleanup() puts font and sheet back. Tests that need a window take the settings first, build it
// with makeMainWindow() and then hand both to finishMainWindow().
class FakeCatalog : public InterfaceFont::Catalog
{
public:
    explicit FakeCatalog(QStringList listed) : families(std::move(listed)) {}
    bool hasFamily(const QString &family) const override { return families.contains(family); }
    QString defaultFamily(const QFont &font) const override { return font.defaultFamily(); }
    // Drops the pair. A substitution registered with QFont holds for the whole process and would
    // carry over into the tests that follow.
    void insertSubstitution(const QString &, const QString &) override {}

    const QStringList families;
};

} // namespace

class SetupMainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startup_values();
    void defaults_when_not_given();
    void linux_keeps_default_font_and_style();
    void windows_calibri_reaches_font_and_sheet();
    void no_sheet_without_font_override();
    void window_gets_about_texts_icon_and_title();
    void missing_icon_gives_window_without_icon();
    void settings_file_that_is_a_pipe_is_left_alone();

private:
    // The journal site the collection tab loads its categories from.
    testservice::PlosTestService journal;
    QFont originalFont;
    // Kept for comparison only: cleanup() restores the font and the sheet, not the style.
    QString originalStyle;
};

void SetupMainTest::initTestCase()
{
    journal.start();
    // The address is asked for after start(), and the variable is set before a test builds its
    // first window.
    qputenv("MORVANE_JOURNAL_URL", QByteArray::fromStdString(journal.baseUrl()));
}

void SetupMainTest::init()
{
    originalFont = QApplication::font();
    originalStyle = QApplication::style()->objectName();
    qApp->setStyleSheet(QString());
}

// QtTest calls this after a failed test too. A failing QCOMPARE returns from the test body at
// once, so restoring at the end of each body would be skipped just when it is needed.
void SetupMainTest::cleanup()
{
    QApplication::setFont(originalFont);
    qApp->setStyleSheet(QString());
}

void SetupMainTest::startup_values()
{
    const SetupMainSettings s = startupSettings();
    QCOMPARE(s.org_name, QStringLiteral("Helvik"));
    QCOMPARE(s.org_domain, QStringLiteral(APP_ORG_DOMAIN));
    QCOMPARE(s.app_name, QStringLiteral("Morvane"));
    QCOMPARE(s.icon_resource, QStringLiteral(":/icons/helvik_grey.png"));
    QCOMPARE(s.version, QStringLiteral("1.3.0"));
    QCOMPARE(s.releaseDate, QStringLiteral("February 2"));
    QCOMPARE(s.releaseYear, QStringLiteral("2024"));
    QCOMPARE(s.description,
             QStringLiteral(
                 "A tool to create annotated research paper corpora via the PLOS database. "));
    // makeMainWindow is a callable, so this checks that one is set; the window tests below call
    // it.
    QVERIFY(s.makeMainWindow);
    QVERIFY(s.override_default_font);
}

void SetupMainTest::defaults_when_not_given()
{
    // Built directly and not through startupSettings(), so these are the member defaults:
    // application name and icon stay empty, while the font override is on in both.
    const SetupMainSettings s;
    QCOMPARE(s.org_name, QStringLiteral("Helvik"));
    QVERIFY(!s.org_domain.isEmpty());
    QCOMPARE(s.app_name, QString());
    QCOMPARE(s.icon_resource, QString());
    QCOMPARE(s.version, QStringLiteral("0.0"));
    QCOMPARE(s.releaseDate, QStringLiteral("Jan 1"));
    QCOMPARE(s.releaseYear, QStringLiteral("2016"));
    QCOMPARE(s.description, QStringLiteral("Description"));
    QVERIFY(s.override_default_font);
}

void SetupMainTest::linux_keeps_default_font_and_style()
{
    FakeCatalog catalog({QStringLiteral("Segoe UI")});
    // Taken before either call, as both calls are measured against it.
    const QFont before = QApplication::font();
    SetupMainSettings plain = startupSettings();
    plain.override_default_font = false;
    configureApplication(*qApp, plain, Platform::Linux, QStringLiteral("12"), catalog);
    // No "Cleanlooks" in Qt 5: the default style stays in force.
    QCOMPARE(QApplication::style()->objectName(), originalStyle);

    // The second call has the font override on. The application font must still equal the one from
    // before, although the catalog offers Segoe UI, and the returned sheet carries that font's own
    // family and point size.
    const QString sheet = configureApplication(*qApp, startupSettings(), Platform::Linux,
                                               QStringLiteral("12"), catalog);

    QCOMPARE(QApplication::organizationName(), QStringLiteral("Helvik"));
    QCOMPARE(QApplication::organizationDomain(), QStringLiteral(APP_ORG_DOMAIN));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Morvane"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.3.0"));
    QCOMPARE(QApplication::font(), before);
    QCOMPARE(sheet, QStringLiteral(" * {font-family: '%1';font-size: %2pt;}")
                        .arg(before.family())
                        .arg(before.pointSize()));
    QCOMPARE(qApp->styleSheet(), sheet);
}

void SetupMainTest::windows_calibri_reaches_font_and_sheet()
{
    FakeCatalog catalog({QStringLiteral("Calibri")});
    // Read before the call, which changes the application font: the family is expected to become
    // Calibri while the point size stays as it was.
    const int size = QApplication::font().pointSize();
    const QString sheet = configureApplication(*qApp, startupSettings(), Platform::Windows,
                                               QStringLiteral("10"), catalog);
    QCOMPARE(QApplication::font().family(), QStringLiteral("Calibri"));
    QCOMPARE(QApplication::font().pointSize(), size);
    QCOMPARE(sheet, QStringLiteral(" * {font-family: 'Calibri';font-size: %1pt;}").arg(size));
}

void SetupMainTest::no_sheet_without_font_override()
{
    FakeCatalog catalog({});
    SetupMainSettings settings = startupSettings();
    settings.override_default_font = false;
    // QString's comparison treats null and empty as equal, so either passes. The second check
    // makes sure that nothing was set on the application behind the empty return value.
    QCOMPARE(configureApplication(*qApp, settings, Platform::Linux, QString(), catalog), QString());
    QCOMPARE(qApp->styleSheet(), QString());
}

void SetupMainTest::window_gets_about_texts_icon_and_title()
{
    FakeCatalog catalog({});
    const SetupMainSettings settings = startupSettings();
    configureApplication(*qApp, settings, Platform::Linux, QString(), catalog);
    const std::unique_ptr<MainWindow> window = settings.makeMainWindow();
    finishMainWindow(*window, settings);

    QCOMPARE(window->windowTitle(), QStringLiteral("Morvane"));
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(window->isVisible());
    const QString about = window->aboutText();
    QVERIFY(about.contains(QStringLiteral("Released on February 2, 2024")));
    QVERIFY(about.contains(QStringLiteral("Copyright &copy; 2024 Helvik")));
    QVERIFY(about.startsWith(QStringLiteral("<b>Morvane</b> v 1.3.0")));
}

void SetupMainTest::missing_icon_gives_window_without_icon()
{
    // Turns a report into a test failure. QFAIL leaves only the lambda, but the failure is
    // recorded. Declared before the window, so it is destroyed after it.
    const ExceptionHandler hook([](const QString &r) { QFAIL(qPrintable(r)); });
    SetupMainSettings settings = startupSettings();
    settings.icon_resource = QStringLiteral(":/icons/no_such_icon.png");
    const std::unique_ptr<MainWindow> window = settings.makeMainWindow();
    finishMainWindow(*window, settings);
    // Both forms count as no icon: a QIcon made from a file that cannot be found may be non-null
    // and still offer no sizes.
    QVERIFY(window->windowIcon().isNull() || window->windowIcon().availableSizes().isEmpty());
    QVERIFY(window->isVisible());
}

// The window appears with a pipe where its settings file would be: nothing
// opens it (opened, it would wait for a writer forever).
void SetupMainTest::settings_file_that_is_a_pipe_is_left_alone()
{
    QTemporaryDir config;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString path = userSettingsPath();
    // Compared with QSettings' own answer, so that the pipe is put exactly where QSettings would
    // look for the file.
    QCOMPARE(path, QSettings(QSettings::IniFormat, QSettings::UserScope,
                             QApplication::organizationName(), QApplication::applicationName())
                       .fileName());
    // mkfifo() makes the last path element only and fails if a folder above it is missing.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const SetupMainSettings settings = startupSettings();
    const std::unique_ptr<MainWindow> window = settings.makeMainWindow();
    finishMainWindow(*window, settings);
    QVERIFY(window->isVisible());
    qputenv("XDG_CONFIG_HOME", before);
}

MORVANE_GUI_TEST_MAIN(SetupMainTest)
#include "SetupMain_test.moc"
