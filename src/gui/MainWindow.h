// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GetBaseNames.h"
#include "Platform.h"
#include "PlosConfig.h"
#include "Prompter.h"
#include "RecentFolders.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QSettings;
class ImportDialog;
class QTabWidget;
class WidgetClusterViewer;
class WidgetPlosCollector;

// The main window: the two tool tabs, the File and Help menus, the help
// documents and the About box.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Hands a document to the desktop's viewer; replaced in tests.
    using DocumentOpener = std::function<void(const QString &path)>;
    // Ends the process at once with a status; replaced in tests.
    using ProcessExit = std::function<void(int status)>;

    // The services' addresses and key come from the environment unless given.
    explicit MainWindow(Platform platform = currentPlatform(),
                        const PlosConfig &config = PlosConfig::fromEnvironment());
    ~MainWindow() override;

    void setCopyright(const QString &copyrightYear);
    void setReleaseDate(const QString &releaseDate);
    void setInitialDescription(const QString &text);

    void setDocumentOpener(DocumentOpener opener);
    // How the window puts a warning before the user; replaced in tests.
    void setPrompter(Prompter prompter);
    // The document opener of the running program: the desktop's viewer, and a
    // warning naming the file when none could show it.
    void openWithDesktop(const QString &path);
    void setProcessExit(ProcessExit exit);
    // Where the window and its tabs keep their settings between launches:
    // restores them from `path` now and saves them there on leaving. No
    // file: nothing is kept.
    void setSettingsFile(const QString &path);
    void save_settings(QSettings &settings) const;
    void restore_settings(const QSettings &settings);
    // Shows the report in `folder` in the clustering tab (`morvane FOLDER`).
    void open_report_folder(const QString &folder);
    // File > Open Recent, from the folders used last.
    void fill_recent_reports();

    // The About box's title and text, as helpAbout shows them.
    QString aboutTitle() const;
    QString aboutText() const;

    const GetBaseNames getBaseNames;
    const QString helpFile;
    const QString licenseFile;
    const QString versionHistoryFile;

    RecentFolders recentReports;
    QTabWidget *tabWidget = nullptr;
    WidgetPlosCollector *widgetPlosCollector = nullptr;
    WidgetClusterViewer *widgetClusterViewer = nullptr;

    QAction *actionOpenReport = nullptr;
    QMenu *menuRecentReports = nullptr;
    QAction *actionSaveReport = nullptr;
    QAction *actionCompareReport = nullptr;
    QAction *actionExportReport = nullptr;
    QAction *actionImportArticles = nullptr;
    // Made by the first File > Import Article Files…, kept for the next.
    ImportDialog *importDialog = nullptr;
    // Its two folders as last used, kept between launches.
    QString importSource;
    QString importCorpus;
    QAction *actionQuit = nullptr;
    QAction *actionHelp = nullptr;
    QAction *actionLicense = nullptr;
    QAction *actionVersionHistory = nullptr;
    QAction *actionAbout = nullptr;

public slots:
    void helpHelp();
    void helpLicense();
    void helpVersionHistory();
    void helpAbout();
    // "Exit": ends the event loop; the window is not closed first.
    void quitApplication();
    // "Export Report...": the clustering tab's shown result.
    void openReport();
    void saveReport();
    void compareReport();
    void exportReport();
    // "Import Article Files…": shows the import dialog.
    void importArticles();
    // A signal asked the process to end (SIGINT, SIGTERM, SIGHUP): as closing
    // the window does, but with the status of that signal (128 + its number).
    void endOnSignal(int signal);

public:
    // The window's size at its first start, on a screen large enough for it
    // (a smaller screen gets a window of its free area).
    static QSize defaultSize(Platform platform);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tweak_interface(const PlosConfig &config);
    void add_menus();
    void placeOnScreen(Platform platform);
    // Makes the window no larger than its screen's free area and moves it
    // wholly onto it.
    void fitToScreen();
    void saveSettingsFile() const;

    QString settingsFile;
    QString copyrightYear;
    QString releaseDate;
    QString description;

    DocumentOpener openDocument;
    Prompter prompter = Prompter::dialogs();
    ProcessExit exitProcess;
};
