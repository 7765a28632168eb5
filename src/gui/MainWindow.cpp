// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "ClusterForm.h"
#include "ClusterResultView.h"
#include "DesktopOpener.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "ImportDialog.h"
#include "WidgetClusterViewer.h"
#include "WidgetPlosCollector.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Puts the two tools into one window with its menus, keeps the window's state in a settings file
// and ends the program. The constructor sets the working directory, builds the widgets and menus
// and then places the window; setSettingsFile() is called on the finished window, because
// restoring writes into those widgets. Most menu entries bring the clustering tab to the front and
// pass the request on to its viewer. Leaving by the menu, by closing the window or on a signal
// saves the settings first, through saveSettingsFile().
void changeWorkingDirectory(const QString &folder)
{
    if (!QDir::setCurrent(folder)) {
        fail(QStringLiteral("Cannot make %1 the working directory").arg(folder));
    }
}

} // namespace

// The document paths are asked of getBaseNames, which must therefore be declared before them in
// the class: members are initialised in declaration order, not in the order written here. The
// opener and the process exit are only defaults, which setDocumentOpener() and setProcessExit()
// replace.
MainWindow::MainWindow(Platform platform, const PlosConfig &config)
    : getBaseNames(GetBaseNames::sourceFolderForThisProgram())
    , helpFile(getBaseNames.resource_path(QStringLiteral("help.pdf")))
    , licenseFile(getBaseNames.resource_path(QStringLiteral("license.pdf")))
    , versionHistoryFile(getBaseNames.resource_path(QStringLiteral("version_history.pdf")))
    , openDocument([this](const QString &path) { openWithDesktop(path); })
    , exitProcess(&std::_Exit)
{
    // Done before any widget exists, so that whatever looks at the current directory while being
    // built finds the application's folder.
    changeWorkingDirectory(getBaseNames.application_base_path);
    tweak_interface(config);
    placeOnScreen(platform);
}

MainWindow::~MainWindow() = default;

void MainWindow::tweak_interface(const PlosConfig &config)
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    tabWidget = new QTabWidget(central);
    layout->addWidget(tabWidget);
    setCentralWidget(central);

    widgetPlosCollector = new WidgetPlosCollector(config);
    widgetClusterViewer = new WidgetClusterViewer;
    widgetClusterViewer->setJournalUrl(config.journal_url);
    widgetPlosCollector->setAutoFillBackground(true);
    // The order of the tabs is part of the settings: window/tab stores an index, so swapping the
    // two would make an older file open the other tool.
    tabWidget->addTab(widgetPlosCollector, QStringLiteral("Text Collection Tool"));
    tabWidget->addTab(widgetClusterViewer, QStringLiteral("Text Clustering Tool"));

    // Comes after both tools are made, as the menus connect to a signal of widgetClusterViewer.
    add_menus();
    setFocus();
}

void MainWindow::add_menus()
{
    // Every entry made here runs its slot through ExceptionHandler::guarded, because an exception
    // must not travel out of a slot into Qt's event loop.
    const auto add = [this](QMenu *menu, const QString &text, void (MainWindow::*slot)()) {
        QAction *action = menu->addAction(text);
        connect(action, &QAction::triggered, this,
                ExceptionHandler::guarded([this, slot] { (this->*slot)(); }));
        return action;
    };

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    actionOpenReport = add(fileMenu, QStringLiteral("Open Report\u2026"), &MainWindow::openReport);
    actionOpenReport->setToolTip(QStringLiteral(
        "Shows the report of an earlier clustering in the Text Clustering Tool, as it was."));
    menuRecentReports = fileMenu->addMenu(QStringLiteral("Open Recent"));
    // Filled each time it is about to open, so a report added in the meantime shows up without the
    // menu being told.
    connect(menuRecentReports, &QMenu::aboutToShow, this, [this] { fill_recent_reports(); });
    connect(widgetClusterViewer, &WidgetClusterViewer::signal_report_folder, this,
            [this](const QString &folder) { recentReports.add(folder); });
    actionSaveReport = add(fileMenu, QStringLiteral("Save Report"), &MainWindow::saveReport);
    actionSaveReport->setShortcuts(QKeySequence::Save);
    actionSaveReport->setToolTip(QStringLiteral(
        "Writes the clusters shown, as you named, merged and split them, over the report they "
        "came from."));
    actionCompareReport =
        add(fileMenu, QStringLiteral("Compare With Report\u2026"), &MainWindow::compareReport);
    actionCompareReport->setToolTip(
        QStringLiteral("Crosses the clusters shown with those of another report of the same "
                       "sentences (another k, seed or weighting)."));
    actionExportReport =
        add(fileMenu, QStringLiteral("Export Report\u2026"), &MainWindow::exportReport);
    actionExportReport->setToolTip(
        QStringLiteral("Writes the report of the clusters shown in the Text Clustering Tool."));
    fileMenu->addSeparator();
    actionImportArticles =
        add(fileMenu, QStringLiteral("Import Article Files\u2026"), &MainWindow::importArticles);
    actionImportArticles->setToolTip(
        QStringLiteral("Makes a corpus folder of a folder of PLOS article XML files (the bulk "
                       "corpus), as a collection writes one."));
    fileMenu->addSeparator();
    actionQuit = add(fileMenu, QStringLiteral("Exit"), &MainWindow::quitApplication);
    actionQuit->setShortcuts(QKeySequence::Quit);

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    actionHelp = add(helpMenu, QStringLiteral("Show Help Page"), &MainWindow::helpHelp);
    actionHelp->setShortcuts(QKeySequence::HelpContents);
    helpMenu->addSeparator();
    actionLicense = add(helpMenu, QStringLiteral("Show License"), &MainWindow::helpLicense);
    actionVersionHistory =
        add(helpMenu, QStringLiteral("Show Version History"), &MainWindow::helpVersionHistory);
    helpMenu->addSeparator();
    actionAbout = add(helpMenu, QStringLiteral("About Morvane"), &MainWindow::helpAbout);
}

QSize MainWindow::defaultSize(Platform platform)
{
    return platform == Platform::MacOS ? QSize(1248, 702) : QSize(1344, 756);
}

void MainWindow::placeOnScreen(Platform platform)
{
    // The size is set before the window is centred, since the centred position depends on it.
    // fitToScreen() then shrinks and shifts the result where the default size is too large for the
    // screen.
    resize(defaultSize(platform));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    fitToScreen();
}

void MainWindow::fitToScreen()
{
    // The screen the window mostly lies on, or the primary one when it lies
    // on none (a geometry saved on a larger or another screen).
    const QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The frame (title bar, borders) around the window's own area.
    const QMargins frame(geometry().left() - frameGeometry().left(),
                         geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    const QSize room = available.marginsRemoved(frame).size();
    // The minimum size wins over the screen: a width of 1344 with room for 1264 becomes 1264, but
    // stays at 1300 if that is the minimum.
    resize(std::max(std::min(width(), room.width()), minimumWidth()),
           std::max(std::min(height(), room.height()), minimumHeight()));
    QRect placed = frameGeometry();
    // The far edge is fitted first and the near edge last, so a window too large for the screen
    // keeps its top left corner in view. On a screen from 0 to 1279, a frame 1000 wide at 500
    // moves to 280, and one 1400 wide goes to 0 rather than -120. The 1 is added because
    // QRect::right() is the last pixel inside.
    placed.moveLeft(std::max(available.left(),
                             std::min(placed.left(), available.right() + 1 - placed.width())));
    placed.moveTop(std::max(available.top(),
                            std::min(placed.top(), available.bottom() + 1 - placed.height())));
    move(placed.topLeft());
}

void MainWindow::setCopyright(const QString &year)
{
    copyrightYear = year;
}

void MainWindow::setReleaseDate(const QString &date)
{
    releaseDate = date;
}

void MainWindow::setInitialDescription(const QString &text)
{
    description = text;
}

void MainWindow::setDocumentOpener(DocumentOpener opener)
{
    openDocument = std::move(opener);
}

void MainWindow::setPrompter(Prompter newPrompter)
{
    prompter = std::move(newPrompter);
}

void MainWindow::openWithDesktop(const QString &path)
{
    // Tested here because DesktopOpener does not look whether the file exists; a missing document
    // calls for other advice than a missing viewer.
    if (!QFileInfo(path).isFile()) {
        prompter.warn(this, QStringLiteral("The document %1 is missing. Reinstall Morvane to have "
                                           "it back. ")
                                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The window is the owner of the watch, so the callback, which uses `this`, cannot run after
    // the window is gone.
    DesktopOpener::open(path, this, [this, path](const QString &reason) {
        prompter.warn(this,
                      QStringLiteral("No program could show %1. Install a PDF viewer, or open the "
                                     "file with one of your choice. ")
                          .arg(QDir::toNativeSeparators(path)),
                      reason);
    });
}

void MainWindow::setProcessExit(ProcessExit exit)
{
    exitProcess = std::move(exit);
}

void MainWindow::helpHelp()
{
    openDocument(helpFile);
}

void MainWindow::helpLicense()
{
    openDocument(licenseFile);
}

void MainWindow::helpVersionHistory()
{
    openDocument(versionHistoryFile);
}

QString MainWindow::aboutTitle() const
{
    return QStringLiteral("About %1").arg(QApplication::applicationName());
}

QString MainWindow::aboutText() const
{
    const QString name = QApplication::applicationName().toHtmlEscaped();
    const QString organisation = QApplication::organizationName().toHtmlEscaped();
    // The values are escaped because the box shows rich text. One arg() call with all of them
    // replaces every marker in a single pass, so a "%1" inside the description stays as it is.
    return QStringLiteral("<b>%1</b> v %2"
                          "<p>Released on %3</p>"
                          "<p>%4</p>"
                          "<p>Copyright &copy; %5 %6. %1 is free software, released under the "
                          "GNU General Public License, version 3 or later. Icons from the Silk "
                          "icon set by Mark James, licensed under CC BY 2.5.</p>")
        .arg(name, QApplication::applicationVersion().toHtmlEscaped(), releaseDate.toHtmlEscaped(),
             description.toHtmlEscaped(), copyrightYear.toHtmlEscaped(), organisation);
}

void MainWindow::helpAbout()
{
    QMessageBox::about(this, aboutTitle(), aboutText());
}

void MainWindow::open_report_folder(const QString &folder)
{
    tabWidget->setCurrentWidget(widgetClusterViewer);
    widgetClusterViewer->show_opened_report(folder);
}

void MainWindow::fill_recent_reports()
{
    // Also deletes the actions of the last filling, which belong to this menu, so they do not pile
    // up.
    menuRecentReports->clear();
    for (const QString &folder : recentReports.folders()) {
        // The folder's path, its ampersands as themselves, not shortcuts.
        QAction *action = menuRecentReports->addAction(
            QString(folder).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The handler keeps its own copy of the path, since the loop variable is gone by the time
        // of the click. The label would not do instead: a folder "R&D" is labelled "R&&D".
        connect(action, &QAction::triggered, this,
                ExceptionHandler::guarded([this, folder] { open_report_folder(folder); }));
    }
    if (recentReports.folders().isEmpty()) {
        menuRecentReports->addAction(QStringLiteral("No Reports Yet"))->setEnabled(false);
        return;
    }
    menuRecentReports->addSeparator();
    menuRecentReports->addAction(QStringLiteral("Clear List"), this,
                                 [this] { recentReports.clear(); });
}

void MainWindow::openReport()
{
    tabWidget->setCurrentWidget(widgetClusterViewer);
    widgetClusterViewer->open_report();
}

void MainWindow::saveReport()
{
    tabWidget->setCurrentWidget(widgetClusterViewer);
    widgetClusterViewer->save_report();
}

void MainWindow::compareReport()
{
    tabWidget->setCurrentWidget(widgetClusterViewer);
    widgetClusterViewer->compare_report();
}

void MainWindow::exportReport()
{
    tabWidget->setCurrentWidget(widgetClusterViewer);
    widgetClusterViewer->export_report();
}

void MainWindow::importArticles()
{
    // Made on first use and then kept, so the fields, the skipped list and a run still stopping
    // outlast a closed dialog. Its fields start with the folders that restore_settings() left in
    // importSource and importCorpus.
    if (!importDialog) {
        importDialog = new ImportDialog(this);
        importDialog->lineEditSource->setText(importSource);
        importDialog->lineEditCorpus->setText(importCorpus);
        connect(importDialog, &ImportDialog::signal_cluster_folder, this,
                [this](const QString &folder) {
                    widgetClusterViewer->form->lineEditClusterSourcePath->setText(folder);
                    tabWidget->setCurrentWidget(widgetClusterViewer);
                });
    }
    importDialog->show();
    importDialog->raise();
    importDialog->activateWindow();
}

namespace {

// Whether the settings file is a regular file (false) or something else that
// is no settings file (true): a pipe there would keep the window from ever
// appearing, or from closing.
bool unfitSettingsFile(const QString &path, bool &exists)
{
    struct stat info = {};
    // A path where nothing can be found is not unfit: `exists` is false and so is the result,
    // which lets a first save create the file. stat() follows links, so a link to a regular file
    // passes.
    exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    return exists && !S_ISREG(info.st_mode);
}

} // namespace

void MainWindow::setSettingsFile(const QString &path)
{
    // Kept even when nothing can be read from it now, as saveSettingsFile() makes its own check
    // and may create the file. An empty path turns off both reading and saving.
    settingsFile = path;
    bool exists = false;
    // unfitSettingsFile() has to come before `exists` in this condition, because it is what sets
    // it.
    if (!path.isEmpty() && !unfitSettingsFile(path, exists) && exists) {
        restore_settings(QSettings(path, QSettings::IniFormat));
    }
}

void MainWindow::save_settings(QSettings &settings) const
{
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("window/tab"), tabWidget->currentIndex());
    settings.setValue(QStringLiteral("window/recent_reports"), recentReports.folders());
    // A side pane widened to read the keywords stays wide.
    settings.setValue(QStringLiteral("window/cluster_splitter"),
                      widgetClusterViewer->results->plots->saveState());
    widgetPlosCollector->save_settings(settings);
    widgetClusterViewer->form->save_settings(settings);
    // If the dialog was never opened in this session, the restored folders are written back;
    // otherwise saving would lose them.
    settings.setValue(QStringLiteral("import/source"),
                      importDialog ? importDialog->lineEditSource->text() : importSource);
    settings.setValue(QStringLiteral("import/corpus"),
                      importDialog ? importDialog->lineEditCorpus->text() : importCorpus);
}

void MainWindow::restore_settings(const QSettings &settings)
{
    if (const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
        !geometry.isEmpty()) {
        restoreGeometry(geometry);
        fitToScreen(); // saved on another screen, or edited
    }
    recentReports =
        RecentFolders(settings.value(QStringLiteral("window/recent_reports")).toStringList());
    bool ok = false;
    // A missing or unreadable number leaves `ok` false. With the two tabs, 0 and 1 are taken,
    // while -1 or 7 from an edited file leaves the current tab alone.
    if (const int tab = settings.value(QStringLiteral("window/tab")).toInt(&ok);
        ok && tab >= 0 && tab < tabWidget->count()) {
        tabWidget->setCurrentIndex(tab);
    }
    if (const QByteArray widths =
            settings.value(QStringLiteral("window/cluster_splitter")).toByteArray();
        !widths.isEmpty()) {
        widgetClusterViewer->results->plots->restoreState(widths);
    }
    widgetPlosCollector->restore_settings(settings);
    widgetClusterViewer->form->restore_settings(settings);
    // Kept in members because the dialog usually does not exist yet; importArticles() fills its
    // fields from them when it makes it.
    importSource = settings.value(QStringLiteral("import/source")).toString();
    importCorpus = settings.value(QStringLiteral("import/corpus")).toString();
    if (importDialog) {
        importDialog->lineEditSource->setText(importSource);
        importDialog->lineEditCorpus->setText(importCorpus);
    }
}

void MainWindow::saveSettingsFile() const
{
    bool exists = false;
    // Tested again and not remembered from the start, since something else may lie at the path by
    // now. Opening a pipe here could block the exit.
    if (settingsFile.isEmpty() || unfitSettingsFile(settingsFile, exists)) {
        return;
    }
    // A local object, synced and destroyed before this method returns, so the values are handed to
    // the file before endOnSignal() goes on to end the process.
    QSettings settings(settingsFile, QSettings::IniFormat);
    save_settings(settings);
    settings.sync();
}

void MainWindow::quitApplication()
{
    // Saved before quit() is asked for, while the widgets whose state is read are sure to exist.
    saveSettingsFile();
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent * /*event*/)
{
    // Closing the window ends the whole program on the same path as a signal; 0 stands for no
    // signal.
    endOnSignal(0);
}

// Saving comes first because the default exit, std::_Exit, never returns and runs no destructors.
// The exit status follows the shell's custom for signals: 15 gives 143 and 2 gives 130, while 0, a
// closed window, gives 1. If setProcessExit() put in a function that returns, the quit() already
// asked for still ends the event loop.
void MainWindow::endOnSignal(int signal)
{
    saveSettingsFile();
    QApplication::quit();
    // Ends here, without waiting for a job that still runs: every file a job
    // writes is replaced in one step, so none is left half-written.
    exitProcess(signal > 0 ? 128 + signal : 1);
}
