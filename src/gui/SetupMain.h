// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InterfaceFont.h"
#include "Platform.h"

#include <QString>

#include <functional>
#include <memory>

class Application;
class MainWindow;
class QApplication;

// The product's identity and start-up options. A setting left alone keeps the
// value the application object gets when its caller gives none.
struct SetupMainSettings
{
    QString org_name = QStringLiteral("Helvik");
    QString org_domain = QStringLiteral(APP_ORG_DOMAIN);
    QString app_name;
    QString icon_resource;
    QString version = QStringLiteral("0.0");
    QString releaseDate = QStringLiteral("Jan 1");
    QString releaseYear = QStringLiteral("2016");
    QString description = QStringLiteral("Description");
    // Builds the main window; every caller gives one.
    std::function<std::unique_ptr<MainWindow>()> makeMainWindow;
    bool override_default_font = true;
};

// The application object and its main window, in the order they must be
// destroyed: the window first.
struct MainSetup
{
    std::unique_ptr<Application> app;
    std::unique_ptr<MainWindow> window;

    MainSetup();
    MainSetup(MainSetup &&) noexcept;
    MainSetup &operator=(MainSetup &&) noexcept;
    ~MainSetup();
};

// The product's identity as the program starts with it.
SetupMainSettings startupSettings();

// Creates the application object from the command line, gives it the
// product's identity, style, font and style sheet, builds the main window
// and shows it.
MainSetup setupMain(int &argc, char **argv, const SetupMainSettings &settings);

// The steps of setupMain after the application object exists, for the given
// platform; returns the style sheet installed (empty text when none).
QString configureApplication(QApplication &app, const SetupMainSettings &settings,
                             Platform platform, const QString &osRelease,
                             InterfaceFont::Catalog &catalog);

// Hands the window its About texts, icon and title and shows it. A failure
// here skips the rest of these steps and writes "failed" to standard output;
// start-up goes on.
void finishMainWindow(MainWindow &window, const SetupMainSettings &settings);
// The user's settings file, as QSettings names it (IniFormat, UserScope).
QString userSettingsPath();
