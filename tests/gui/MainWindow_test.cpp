// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterForm.h"
#include "ClusterReport.h"
#include "ClusterResultView.h"
#include "DesktopOpener.h"
#include "ExceptionHandler.h"
#include "GuiTestMain.h"
#include "ImportDialog.h"
#include "MainWindow.h"
#include "NoViewerOpener.h"
#include "PlosTestService.h"
#include "PromptAnswerer.h"
#include "ReportRecorder.h"
#include "TerminationSignals.h"
#include "WidgetClusterViewer.h"
#include "WidgetPlosCollector.h"
#include "WidgetPlosFields.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// One menu row reduced to what the menu test compares, so that separators and real actions can be
// checked by position in one list.
struct MenuEntry
{
    QString text; // empty for a separator
    // A list, because one action can carry several key bindings, as the platform's standard keys
    // often do.
    QList<QKeySequence> shortcuts;
};

// Keeps the menu's own order, separators included, so an index into the result is the row's
// position in the menu. A separator's text is replaced with an empty string whatever its action
// holds.
QList<MenuEntry> entriesOf(const QMenu *menu)
{
    QList<MenuEntry> entries;
    for (const QAction *action : menu->actions()) {
        entries.append({action->isSeparator() ? QString() : action->text(), action->shortcuts()});
    }
    return entries;
}

} // namespace

// Drives a real main window through its menus, tabs, dialogs and settings. Qt Test calls
// initTestCase once, then init and cleanup around each test, so a test starts with a new window, a
// new recorder and an empty list of opened documents, while the journal service is shared by them
// all. Tests that check what a later launch sees build further MainWindow objects, which do not
// get the replacements init installs.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void two_tool_tabs();
    void menus_and_shortcuts();
    void imported_articles_become_the_clustering_source();
    void working_directory_is_application_folder();
    void size_and_center();
    void documents_open_from_resource_folder();
    void opener_passes_path_as_one_argument();
    void failed_hand_over_is_reported_not_shown();
    void missing_viewer_is_a_warning_naming_the_file();
    void failure_in_button_slot_is_reported_once_and_window_stays_usable();
    void about_box();
    void exit_ends_event_loop_without_closing();
    void closing_ends_process_with_status_one();
    void settings_are_kept_between_launches();
    void a_folder_named_at_launch_opens_as_a_report();

private:
    // The journal site the collection tab loads its categories from.
    testservice::PlosTestService journal;
    // Gives access to the exception handler and the failures reported in the current test.
    // Declared before the window, so it is destroyed after it even without cleanup.
    std::unique_ptr<ReportRecorder> recorder;
    std::unique_ptr<MainWindow> window;
    // Paths handed to the opener that init installs, in the order they were asked for.
    QStringList opened;
};

// Runs before the first init, so the journal address is in the environment before a window is
// built. The name, version and organisation set here are the ones about_box expects in its text.
void MainWindowTest::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.3.0"));
    QApplication::setOrganizationName(QStringLiteral("Helvik"));
    journal.start();
    qputenv("MORVANE_JOURNAL_URL", QByteArray::fromStdString(journal.baseUrl()));
}

void MainWindowTest::init()
{
    recorder = std::make_unique<ReportRecorder>();
    opened.clear();
    window = std::make_unique<MainWindow>();
    // Records the path instead of starting a viewer. A test that needs another outcome installs
    // its own opener over this one.
    window->setDocumentOpener([this](const QString &path) { opened << path; });
    // A test that expects an exit must replace this function first. QFAIL returns only from the
    // lambda: the test is marked as failed, but its body goes on running.
    window->setProcessExit(
        [](int status) { QFAIL(qPrintable(QStringLiteral("exit %1").arg(status))); });
}

void MainWindowTest::cleanup()
{
    // The reverse of the order in init, so the recorder is still there while the window is torn
    // down.
    window.reset();
    recorder.reset();
}

void MainWindowTest::two_tool_tabs()
{
    QTabWidget *tabs = window->tabWidget;
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Text Collection Tool"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Text Clustering Tool"));
    // Compares pointers: the pages must be the very widgets the window exposes, because other
    // tests reach them through these members and select the clustering tab by index 1.
    QCOMPARE(tabs->widget(0), window->widgetPlosCollector);
    QCOMPARE(tabs->widget(1), window->widgetClusterViewer);
    QVERIFY(window->widgetPlosCollector->autoFillBackground());
    QVERIFY(window->widgetClusterViewer->autoFillBackground());
    QCOMPARE(window->centralWidget()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

void MainWindowTest::menus_and_shortcuts()
{
    const QList<QAction *> menus = window->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));

    const QList<MenuEntry> file = entriesOf(menus[0]->menu());
    // QCOMPARE leaves the function when it fails, so the indexing below is reached only with nine
    // rows present.
    QCOMPARE(file.size(), 9);
    QCOMPARE(file[0].text, QStringLiteral("Open Report\u2026"));
    QCOMPARE(file[1].text, QStringLiteral("Open Recent"));
    QCOMPARE(file[2].text, QStringLiteral("Save Report"));
    // Compared with the platform's own bindings rather than a fixed key, so the expectation
    // follows the system the test runs on.
    QCOMPARE(file[2].shortcuts, QKeySequence::keyBindings(QKeySequence::Save));
    QCOMPARE(file[3].text, QStringLiteral("Compare With Report\u2026"));
    QCOMPARE(file[4].text, QStringLiteral("Export Report\u2026"));
    QCOMPARE(file[5].text, QString());
    QCOMPARE(file[6].text, QStringLiteral("Import Article Files\u2026"));
    QCOMPARE(file[7].text, QString());
    QCOMPARE(file[8].text, QStringLiteral("Exit"));
    QCOMPARE(file[8].shortcuts, QKeySequence::keyBindings(QKeySequence::Quit));

    const QList<MenuEntry> help = entriesOf(menus[1]->menu());
    const QStringList texts = {"Show Help Page",       "", "Show License",
                               "Show Version History", "", "About Morvane"};
    QCOMPARE(help.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(help[i].text, texts[i]);
    }
    QCOMPARE(help[0].shortcuts, QKeySequence::keyBindings(QKeySequence::HelpContents));
    // On a platform without a binding for help, the comparison above would pass with two empty
    // lists; this makes sure there is a key to press.
    QVERIFY(!help[0].shortcuts.isEmpty());
    // Starts at 1 because only the help page has a shortcut. The separators are covered too.
    for (int i = 1; i < help.size(); ++i) {
        QVERIFY(help[i].shortcuts.isEmpty());
    }
}

// File > Import Article Files…: the import runs beside the window, lists
// what it skipped, and its sections become the clustering tab's source.
void MainWindowTest::imported_articles_become_the_clustering_source()
{
    QTemporaryDir dir;
    // The file is flushed and closed when the lambda returns, so the importer finds it complete. A
    // failed QVERIFY in here ends only the lambda, not the test.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Opening a file for writing does not create its folder, so this has to come before the first
    // write.
    QVERIFY(QDir().mkpath(dir.filePath("xml")));
    write("xml/a.xml", "<article><front><article-meta><article-id pub-id-type=\"doi\">10.1/a"
                       "</article-id></article-meta></front><body><sec><title>Methods</title>"
                       "<p>We counted fish.</p></sec></body></article>");
    // Ends with both elements still open, which makes it the one file the import must skip.
    write("xml/b.xml", "<article><front>");
    window->actionImportArticles->trigger();
    ImportDialog *dialog = window->importDialog;
    QVERIFY(dialog && dialog->isVisible());
    PromptAnswerer<ImportDialog> answerer(*dialog);
    dialog->pushButtonImport->click(); // no folders yet
    QCOMPARE(answerer.seen().size(), 1);
    // The prompt about the missing folders must come instead of a run, not alongside one.
    QVERIFY(!dialog->running());

    dialog->lineEditSource->setText(dir.filePath("xml"));
    dialog->lineEditCorpus->setText(dir.filePath("corpus"));
    dialog->pushButtonImport->click();
    // The import works in the background, so its end is awaited with events being processed.
    // Waiting for the button as well makes sure the dialog has returned to its idle state before
    // its texts are read.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running() && dialog->pushButtonImport->isEnabled(), 60000);
    // Two files were written: a.xml is imported and b.xml skipped, hence 1 from 2 with 1 skipped.
    QVERIFY2(dialog->labelStatus->text().startsWith(
                 QStringLiteral("Imported 1 article from 2 files (1 skipped, listed in")),
             qPrintable(dialog->labelStatus->text()));
    QVERIFY(dialog->skippedList->toPlainText().startsWith(
        QStringLiteral("b.xml: it is not well-formed XML")));
    QVERIFY(dialog->pushButtonCluster->isEnabled());
    dialog->pushButtonCluster->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(window->tabWidget->currentWidget(), window->widgetClusterViewer);
    // The clustering source is the auto folder inside the corpus, not the corpus folder the user
    // typed.
    QCOMPARE(window->widgetClusterViewer->form->lineEditClusterSourcePath->text(),
             dir.filePath("corpus/auto"));

    // The next launch offers the same two folders.
    const QString file = dir.filePath(QStringLiteral("Morvane.ini"));
    {
        // The inner block matters: QSettings writes pending changes when it is destroyed, so the
        // file is complete before the next window reads it.
        QSettings saved(file, QSettings::IniFormat);
        window->save_settings(saved);
    }
    MainWindow next;
    next.setSettingsFile(file);
    // The dialog is looked at only after the action has been triggered, in the same order as for
    // the first window.
    next.actionImportArticles->trigger();
    QCOMPARE(next.importDialog->lineEditSource->text(), dir.filePath("xml"));
    QCOMPARE(next.importDialog->lineEditCorpus->text(), dir.filePath("corpus"));
}

void MainWindowTest::working_directory_is_application_folder()
{
    // Starts from a different folder, so the check below can pass only if building a window
    // changes the working directory. That directory belongs to the whole process, not just to this
    // window.
    QDir::setCurrent(QDir::tempPath());
    const MainWindow other;
    // QDir reports paths with forward slashes, while the base path may use native separators, so
    // it is converted before comparing.
    QCOMPARE(QDir::currentPath(),
             QDir::fromNativeSeparators(other.getBaseNames.application_base_path));
    QCOMPARE(other.getBaseNames.application_base_path, GetBaseNames::sourceFolderForThisProgram());
}

void MainWindowTest::size_and_center()
{
    QCOMPARE(MainWindow::defaultSize(Platform::Linux), QSize(1344, 756));
    QCOMPARE(MainWindow::defaultSize(Platform::MacOS), QSize(1248, 702));
    // On a screen smaller than that (the test platform's is 800 x 600) the
    // window takes the screen's free area, wholly on it.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const MainWindow mac(Platform::MacOS);
    // The cast gives both list elements the type const MainWindow *; without it the list would mix
    // two pointer types and auto could not deduce one.
    for (const MainWindow *shown : {static_cast<const MainWindow *>(window.get()), &mac}) {
        // boundedTo takes the smaller width and the smaller height separately. With 800 x 600
        // free, both 1344 x 756 and 1248 x 702 become 800 x 600. The window from init was built
        // without naming a platform and is held to the Linux size.
        QCOMPARE(shown->size(),
                 MainWindow::defaultSize(shown == &mac ? Platform::MacOS : Platform::Linux)
                     .boundedTo(available.size()));
        QVERIFY(available.contains(shown->frameGeometry()));
        // Integer centres can be off by rounding. manhattanLength adds both axes, so one pixel in
        // one direction passes, but one pixel in each does not.
        QVERIFY((shown->frameGeometry().center() - available.center()).manhattanLength() <= 1);
    }
}

void MainWindowTest::documents_open_from_resource_folder()
{
    // Help goes through the method, the other two through their menu actions. The order of these
    // calls is the order expected in opened.
    window->helpHelp();
    window->actionLicense->trigger();
    window->actionVersionHistory->trigger();
    const GetBaseNames &names = window->getBaseNames;
    QCOMPARE(opened,
             (QStringList{names.resource_path("help.pdf"), names.resource_path("license.pdf"),
                          names.resource_path("version_history.pdf")}));
    QCOMPARE(window->helpFile, names.resource_base_path + QDir::separator() + "help.pdf");
    // The build typesets the documents into the resource folder.
    for (const QString &path : opened) {
        // QFileInfo gives size 0 for a file that does not exist, so this catches a missing
        // document as well as a nearly empty one.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }
}

void MainWindowTest::opener_passes_path_as_one_argument()
{
    // The space, semicolon and $(x) would be split or expanded by a shell. Finding the path
    // unchanged as the single argument shows that no quoting or splitting was applied.
    const QString path = QStringLiteral("/my docs/a;b $(x).pdf");
    const DesktopOpener::Command linux = DesktopOpener::command(Platform::Linux, path);
    QCOMPARE(linux.program, QStringLiteral("xdg-open"));
    QCOMPARE(linux.arguments, QStringList{path});
    // The platform is a parameter, so the macOS command can be checked on another system.
    const DesktopOpener::Command mac = DesktopOpener::command(Platform::MacOS, path);
    QCOMPARE(mac.program, QStringLiteral("open"));
    QCOMPARE(mac.arguments, QStringList{path});
}

void MainWindowTest::failed_hand_over_is_reported_not_shown()
{
    // Replaces init's recording opener with one that throws, which stands for a document that
    // could not be handed over.
    window->setDocumentOpener([](const QString &path) {
        throw std::runtime_error(QString(QStringLiteral("cannot open ") + path).toStdString());
    });
    window->show();
    // Key presses trigger a window's shortcuts only while that window is active, so activation is
    // requested and then awaited.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy errors(recorder->handler(), &ExceptionHandler::errorSignal);

    // front() needs a non-empty list, which menus_and_shortcuts also requires of this binding.
    const QKeySequence helpKey = QKeySequence::keyBindings(QKeySequence::HelpContents).front();
    QTest::keySequence(window.get(), helpKey);

    // One signal and one report for one key press: the failure must be neither lost nor reported
    // twice on its way up.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder->reports().size(), 1);
    QVERIFY(
        recorder->reports().front().contains(QStringLiteral("cannot open ") + window->helpFile));
    // The failure goes to the handler alone; no message box may be left waiting for an answer.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(window->isVisible());
}

void MainWindowTest::missing_viewer_is_a_warning_naming_the_file()
{
    // An opener that finds no program for the file, as xdg-open does on a
    // desktop without a PDF viewer.
    const NoViewerOpener noViewer;
    const PromptAnswerer answerer(*window);
    // Called directly, because the opener installed by init would only record the path and never
    // reach the desktop's program.
    window->openWithDesktop(window->helpFile);
    // The warning depends on an outside program finishing, so it can arrive after the call has
    // returned; hence the wait of up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 30000);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("No program could show %1. Install a PDF viewer, or open the file with "
                            "one of your choice. ")
                 .arg(window->helpFile));
    QCOMPARE(
        answerer.seen().first().informative,
        QStringLiteral("xdg-open: no method available for opening '%1'").arg(window->helpFile));
    // A missing viewer is something the user can mend, so it must not also count as an unhandled
    // failure.
    QVERIFY(recorder->reports().empty());

    // A document that is not there is named as missing, not as wanting a viewer.
    const QString missing = QDir(noViewer.folder()).filePath(QStringLiteral("help.pdf"));
    // A second answerer starts with an empty list, so the count below covers the missing document
    // alone.
    const PromptAnswerer again(*window);
    window->openWithDesktop(missing);
    // No waiting here: a file that does not exist is noticed before a program is started, so the
    // prompt has been answered by the time the call returns.
    QCOMPARE(again.seen().size(), 1);
    QCOMPARE(again.seen().first().text,
             QStringLiteral("The document %1 is missing. Reinstall Morvane to have it back. ")
                 .arg(missing));
}

void MainWindowTest::failure_in_button_slot_is_reported_once_and_window_stays_usable()
{
    // The collector widget is the parent and owns both buttons, so they are deleted with the
    // window.
    auto *failing = new QPushButton(QStringLiteral("fail"), window->widgetPlosCollector);
    auto *working = new QPushButton(QStringLiteral("work"), window->widgetPlosCollector);
    // Without a layout both buttons would sit at the same spot, and one would cover the other when
    // clicked.
    failing->move(10, 10);
    working->move(10, 60);
    int clicks = 0;
    // Qt does not support exceptions travelling out of a slot through its event handling. The
    // guarded wrapper catches this one and passes it to the handler, so mouseClick returns
    // normally.
    connect(failing, &QPushButton::clicked, window.get(),
            ExceptionHandler::guarded([] { throw std::logic_error("broken handler"); }));
    connect(working, &QPushButton::clicked, window.get(), [&clicks] { ++clicks; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy errors(recorder->handler(), &ExceptionHandler::errorSignal);

    QTest::mouseClick(failing, Qt::LeftButton);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder->reports().size(), 1);
    // The report opens with the exception's type; what() appears further down, so it is looked for
    // separately.
    QVERIFY(recorder->reports().front().startsWith(
        QStringLiteral("Unhandled failure: std::logic_error\n")));
    QVERIFY(recorder->reports().front().contains(QStringLiteral("message: broken handler")));

    // A click on another button after the failure shows that events are still delivered.
    QTest::mouseClick(working, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // The same button fails again and must be reported again: one report per failure, not one per
    // button or window.
    QTest::mouseClick(failing, Qt::LeftButton);
    QCOMPARE(errors.count(), 2);
    // The exception passes while the click is being handled, and must not leave the button drawn
    // as pressed.
    QVERIFY(!failing->isDown());
    window->tabWidget->setCurrentIndex(1);
    QCOMPARE(window->tabWidget->currentIndex(), 1);
}

void MainWindowTest::about_box()
{
    // The three values are set before the text is asked for, and each must turn up in it; name,
    // version and organisation come from initTestCase.
    window->setCopyright(QStringLiteral("2024"));
    window->setReleaseDate(QStringLiteral("February 2, 2024"));
    window->setInitialDescription(
        QStringLiteral("A tool to create annotated research paper corpora "
                       "via the PLOS database. "));
    QCOMPARE(window->aboutTitle(), QStringLiteral("About Morvane"));
    const QString text = window->aboutText();
    QVERIFY2(text.startsWith(QStringLiteral("<b>Morvane</b> v 1.3.0<p>")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("<p>Released on February 2, 2024</p>")));
    QVERIFY(text.contains(QStringLiteral("via the PLOS database. </p>")));
    QVERIFY(text.contains(QStringLiteral("Copyright &copy; 2024 Helvik.")));
    QVERIFY(text.contains(QStringLiteral("GNU General Public License, version 3 or later")));

    QString shownTitle;
    QString shownText;
    // Queued before the action is triggered, because the box is modal and trigger() returns only
    // once it is closed. The timer fires inside the box's own event loop, and the captured locals
    // are still alive then.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Title and text are copied out while the box is open and compared after it has gone.
        shownTitle = box->windowTitle();
        shownText = box->text();
        QCOMPARE(box->parentWidget(), window.get());
        // Closes the box; otherwise the trigger below would never return.
        box->accept();
    });
    window->actionAbout->trigger();
    QCOMPARE(shownTitle, QStringLiteral("About Morvane"));
    QCOMPARE(shownText, text);
}

void MainWindowTest::exit_ends_event_loop_without_closing()
{
    window->show();
    // Quitting has no effect before the event loop runs, so the action is queued and fires once
    // exec() has started.
    QTimer::singleShot(0, window->actionQuit, &QAction::trigger);
    QCOMPARE(QApplication::exec(), 0);
    // Exit must leave by the event loop alone. Closing the window would call init's exit function,
    // which fails the test.
    QVERIFY(window->isVisible());
}

void MainWindowTest::closing_ends_process_with_status_one()
{
    QList<int> statuses;
    // Must replace init's function before the window is closed. The list keeps the order, so the
    // later check sees both ways out.
    window->setProcessExit([&statuses](int status) { statuses << status; });
    window->show();
    window->close();
    QCOMPARE(statuses, QList<int>{1});
    // A signal that asks the process to end takes the same way out, with
    // the signal's status, once the event loop hands it over.
    {
        // Has to exist before the signal is raised, since SIGTERM would otherwise end the test
        // process by default.
        const TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::signal_received, window.get(),
                         [this](int signal) { window->endOnSignal(signal); });
        QCOMPARE(::raise(SIGTERM), 0);
        // The signal is handed over by the event loop, so events are processed until the status
        // arrives. SIGTERM is 15, which gives 128 + 15 = 143 after the 1 from closing.
        QTRY_COMPARE(statuses, (QList<int>{1, 128 + SIGTERM}));
    }
}

void MainWindowTest::settings_are_kept_between_launches()
{
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Morvane.conf"));
    // Closing asks for the process to end, but this test goes on in the same process to play the
    // next launch.
    window->setProcessExit([](int) {});
    // The file does not exist yet; this names the place where closing will save.
    window->setSettingsFile(file);
    WidgetPlosCollector *collector = window->widgetPlosCollector;
    collector->lineEditProjectPath->setText(folder.path());
    collector->checkBoxMaxHits->setChecked(true);
    collector->spinBoxMaxHits->setValue(250);
    // Sets each box one way or the other, so exactly title and pdf end up checked whatever the
    // defaults were.
    for (const WidgetPlosFields::FieldBox &field : collector->plosFields->field_widgets) {
        field.box->setChecked(field.key == QStringLiteral("title") ||
                              field.key == QStringLiteral("pdf"));
    }
    window->widgetClusterViewer->form->lineEditClusterSourcePath->setText(folder.path());
    window->tabWidget->setCurrentIndex(1);
    window->resize(711, 466); // no narrower than the window's minimum, though
    window->show();
    QSplitter *plots = window->widgetClusterViewer->results->plots;
    // Gives the side pane 200 pixels and the first pane the rest, keeping the sum. With sizes 500
    // and 300 that makes 800 - 200 = 600 and 200.
    const QList<int> widths{plots->sizes().value(0) + plots->sizes().value(1) - 200, 200};
    plots->setSizes(widths);
    // Read back rather than assumed, because the splitter may adjust the requested widths to its
    // panes' minimum sizes.
    const QList<int> widened = plots->sizes();
    // Taken from the window because its minimum width may have made it wider than the 711 asked
    // for.
    const QSize saved = window->size();
    window->close(); // saves

    MainWindow next;
    next.setSettingsFile(file);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(next.size(), saved.boundedTo(available.size()));
    // The height was above the minimum, so 466 itself must return, not merely the size that was
    // read back.
    QCOMPARE(next.height(), 466);
    QCOMPARE(next.tabWidget->currentIndex(), 1);
    QCOMPARE(next.widgetPlosCollector->lineEditProjectPath->text(), folder.path());
    QVERIFY(next.widgetPlosCollector->checkBoxMaxHits->isChecked());
    // Restoring the check mark must also enable the number beside it, just as a click by the user
    // would.
    QVERIFY(next.widgetPlosCollector->spinBoxMaxHits->isEnabled());
    QCOMPARE(next.widgetPlosCollector->spinBoxMaxHits->value(), 250);
    QCOMPARE(next.widgetPlosCollector->plosFields->get_required_fields(),
             (QStringList{"title", "pdf"}));
    QCOMPARE(next.widgetClusterViewer->form->lineEditClusterSourcePath->text(), folder.path());
    // The side pane as wide as it was left.
    next.show();
    QCOMPARE(next.widgetClusterViewer->results->plots->sizes(), widened);
    // Hidden rather than closed: this window has no replacement for the exit that closing leads
    // to.
    next.hide();

    // A geometry far off the screen and larger than it (saved on another
    // screen, or edited) comes back fitted onto the screen.
    {
        MainWindow huge;
        huge.setGeometry(30000, -20000, 32000, 32000);
        QSettings settings(file, QSettings::IniFormat);
        // Saves directly, without closing, and overwrites the geometry in the same file.
        huge.save_settings(settings);
    }
    MainWindow fitted;
    fitted.setSettingsFile(file);
    // Uses the frame's geometry, so the title bar has to be on the screen too, not only the
    // contents.
    QVERIFY2(available.contains(fitted.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(fitted.x())
                                                                        .arg(fitted.y())
                                                                        .arg(fitted.width())
                                                                        .arg(fitted.height())));

    // A pipe in the settings file's place is not read (it would never end).
    const QString pipe = folder.filePath(QStringLiteral("pipe.conf"));
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. If the window tried to read it, the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MainWindow piped;
    piped.setSettingsFile(pipe);
    // The first tab is the default; the settings saved above would have selected index 1.
    QCOMPARE(piped.tabWidget->currentIndex(), 0);

    // No file given: nothing is read or kept.
    MainWindow fresh;
    QCOMPARE(fresh.widgetPlosCollector->lineEditProjectPath->text(), QDir::homePath());
}

// `morvane FOLDER` opens the report there in the clustering tab; a folder
// that holds none says so.
void MainWindowTest::a_folder_named_at_launch_opens_as_a_report()
{
    const QTemporaryDir empty;
    // Attached to the clustering widget, not the window, since the complaint comes from that tab.
    const PromptAnswerer answerer(*window->widgetClusterViewer);
    window->open_report_folder(empty.path());
    // The tab changes at once, even for a folder that turns out to hold no report; the complaint
    // is awaited afterwards.
    QCOMPARE(window->tabWidget->currentWidget(), window->widgetClusterViewer);
    QTRY_COMPARE(answerer.seen().size(), 1);
    QVERIFY2(answerer.seen().first().text.contains(QStringLiteral("it has no run.json")),
             qPrintable(answerer.seen().first().text));

    // A report that opens is offered again under Open Recent, the latest
    // first, after a restart too; the folder that was no report is not.
    const QTemporaryDir report;
    ClusterData data;
    // The smallest data whose shapes agree: two sentences, both labelled 0, and one cluster. So
    // there are two rows of 2D points, one row in each table of centres, and the run below records
    // 2 sentences and k = 1.
    data.kmeans.labels = {0, 0};
    data.kmeans.centers = numeric::DenseRows::Zero(1, 1);
    data.data2D = numeric::DenseRows::Zero(2, 2);
    data.centers2D = numeric::DenseRows::Zero(1, 2);
    data.clusters = {{2, std::nullopt, {QStringLiteral("cats")}, {0}, std::nullopt, QString()}};
    ReportSentences rows(2);
    rows[0].text = QStringLiteral("Cats purr.");
    rows[1].text = QStringLiteral("Cats sleep.");
    RunRecord run;
    run.sentences = 2;
    run.k = 1;
    ClusterReport(data, rows, run).write(report.path(), {});
    window->open_report_folder(report.path());
    // The report is loaded after the call returns, and the recent list is looked at only once it
    // is shown.
    QTRY_VERIFY(window->widgetClusterViewer->results->shown().has_value());
    window->fill_recent_reports();
    const QList<QAction *> recent = window->menuRecentReports->actions();
    // Had the empty folder been remembered as well, there would be four actions here.
    QCOMPARE(recent.size(), 3); // the report, a line, Clear List
    // Compared as an absolute path, so the entry stays valid whatever the working directory is at
    // the next launch.
    QCOMPARE(recent[0]->text(), QDir(report.path()).absolutePath());
    const QTemporaryDir settings;
    const QString file = settings.filePath(QStringLiteral("Morvane.ini"));
    {
        QSettings saved(file, QSettings::IniFormat);
        window->save_settings(saved);
    }
    MainWindow next;
    next.setSettingsFile(file);
    // The menu is refilled by hand before each look, because its actions reflect the list as it
    // was at the last fill.
    next.fill_recent_reports();
    QCOMPARE(next.menuRecentReports->actions().first()->text(), QDir(report.path()).absolutePath());
    next.menuRecentReports->actions().last()->trigger(); // Clear List
    next.fill_recent_reports();
    // An emptied list still shows one row, and it is disabled, so there is nothing to open or
    // clear.
    QCOMPARE(next.menuRecentReports->actions().size(), 1);
    QVERIFY(!next.menuRecentReports->actions().first()->isEnabled());
}

MORVANE_GUI_TEST_MAIN(MainWindowTest)
#include "MainWindow_test.moc"
