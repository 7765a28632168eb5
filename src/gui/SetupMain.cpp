// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupMain.h"

#include "Application.h"
#include "MainWindow.h"

#include <QIcon>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <stdexcept>

// Starts the program: `setupMain` creates the application object, gives it its identity, style and
// font, builds the main window through the settings' factory, then fills and shows it. The order
// matters, since no widget may exist before the application object, and `userSettingsPath` is
// built from the names that `configureApplication` sets. The result owns both objects. Its special
// members are defined here, where both classes are complete, because the header only declares
// them.
MainSetup::MainSetup() = default;
MainSetup::MainSetup(MainSetup &&) noexcept = default;
MainSetup &MainSetup::operator=(MainSetup &&) noexcept = default;

MainSetup::~MainSetup()
{
    // Widgets need a living QApplication while they are destroyed.
    window.reset();
    app.reset();
}

SetupMainSettings startupSettings()
{
    SetupMainSettings settings;
    settings.org_name = QStringLiteral("Helvik");
    settings.app_name = QStringLiteral("Morvane");
    settings.icon_resource = QStringLiteral(":/icons/helvik_grey.png");
    settings.version = QStringLiteral(APP_VERSION);
    settings.releaseDate = QStringLiteral("February 2");
    settings.releaseYear = QStringLiteral("2024");
    settings.description =
        QStringLiteral("A tool to create annotated research paper corpora via the PLOS database. ");
    // A function and not a window, as these settings are made before the application object
    // exists.
    settings.makeMainWindow = [] { return std::make_unique<MainWindow>(); };
    return settings;
}

QString configureApplication(QApplication &app, const SetupMainSettings &settings,
                             Platform platform, const QString &osRelease,
                             InterfaceFont::Catalog &catalog)
{
    QApplication::setOrganizationName(settings.org_name);
    QApplication::setOrganizationDomain(settings.org_domain);
    QApplication::setApplicationName(settings.app_name);
    QApplication::setApplicationVersion(settings.version);
    // The desktop entry the window belongs to, for its icon and name in docks.
    QGuiApplication::setDesktopFileName(QStringLiteral("morvane"));

    if (platform == Platform::Linux) {
        // Where no such style exists the platform's default stays in force.
        QApplication::setStyle(QStringLiteral("Cleanlooks"));
    }

    // When `choose` returns nothing, the current font stays in force and the style sheet below is
    // built from it.
    QFont font = QApplication::font();
    if (const std::optional<QFont> chosen =
            InterfaceFont::choose(platform, osRelease, font, catalog)) {
        font = *chosen;
        QApplication::setFont(font);
    }

    // This option governs the style sheet only: a font chosen above is already set by now.
    if (!settings.override_default_font) {
        return QString();
    }
    const QString sheet = InterfaceFont::styleSheet(font);
    app.setStyleSheet(sheet);
    return sheet;
}

// With organization Org and application App the path ends in "/Org/App.ini", so both names must be
// set before the call.
QString userSettingsPath()
{
    // Where QSettings keeps the user's INI file, found without building one:
    // a QSettings reads its file at once, and a pipe there would never end.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/%1/%2.ini")
               .arg(QApplication::organizationName(), QApplication::applicationName());
}

void finishMainWindow(MainWindow &window, const SetupMainSettings &settings)
{
    try {
        window.setCopyright(settings.releaseYear);
        window.setReleaseDate(
            QStringLiteral("%1, %2").arg(settings.releaseDate, settings.releaseYear));
        window.setInitialDescription(settings.description);
        window.setWindowIcon(QIcon(settings.icon_resource));
        window.setWindowTitle(settings.app_name);
        // After the placement on the screen: a remembered size wins.
        window.setSettingsFile(userSettingsPath());
        window.show();
    } catch (const std::exception &) {
        std::fputs("failed\n", stdout);
        std::fflush(stdout);
    }
}

MainSetup setupMain(int &argc, char **argv, const SetupMainSettings &settings)
{
    // Checked before anything is created, so a missing factory leaves no application object
    // behind.
    if (!settings.makeMainWindow) {
        throw std::invalid_argument("setupMain needs a main window to build");
    }
    MainSetup setup;
    // QApplication keeps referring to `argc` and `argv`, so the caller's variables must outlive
    // the returned setup; this is why `argc` is passed by reference.
    setup.app = std::make_unique<Application>(argc, argv);
    InterfaceFont::SystemCatalog catalog;
    configureApplication(*setup.app, settings, currentPlatform(), currentOsRelease(), catalog);
    setup.window = settings.makeMainWindow();
    finishMainWindow(*setup.window, settings);
    return setup;
}
