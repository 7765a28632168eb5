// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIOGUI.h"
#include "GuiTestMain.h"

#include <QFileDialog>
#include <QtTest>

#include <functional>

namespace {

// Runs `act` on the folder dialog once it is open and waiting for the user.
void whenDialogOpens(const std::function<void(QFileDialog &)> &act)
{
    // Polling fits because getDirectoryName() gives nothing back until its dialog is closed. Arm
    // this before that call, so the ticks arrive inside the dialog's own event loop.
    auto *watcher = new QTimer(qApp);
    // `act` is copied into the closure because the timer outlives this call. Whatever `act` itself
    // holds by reference must live until the dialog has opened.
    QObject::connect(watcher, &QTimer::timeout, watcher, [watcher, act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // The timer is stopped before `act` runs, so an event loop nested in `act` cannot
            // start it a second time. Deletion is deferred because this closure belongs to the
            // timer's connection and is still running.
            watcher->deleteLater();
            watcher->stop();
            act(*dialog);
        }
    });
    watcher->start(0);
}

} // namespace

// Checks the filters, the path rule and the folder chooser of FileIOGUI. The chooser tests arm
// whenDialogOpens() first, then call getDirectoryName(), and look at the result once the handler
// has closed the dialog.
class FileIOGUITest : public QObject
{
    Q_OBJECT

private slots:
    void text_type_filters();
    void existing_path_rule();
    void chooser_is_toolkit_folder_dialog();
    void cancel_returns_nothing();
    void chosen_existing_folder_is_returned();
    void files_of_type_by_exact_extension();
};

void FileIOGUITest::text_type_filters()
{
    const FileIOGUI gui;
    QCOMPARE(gui.fileType, QStringLiteral("txt"));
    QCOMPARE(gui.filters, (QStringList{"Text Documents (*.txt *.TXT)", "All Files (*.*)"}));
    QCOMPARE(gui.ext, (QStringList{".txt", ".TXT"}));
}

void FileIOGUITest::existing_path_rule()
{
    QTemporaryDir dir;
    QCOMPARE(FileIOGUI::existingPath(dir.path()), std::optional<QString>(dir.path()));
    // An empty path and a path to a folder that was never created both give no value.
    QCOMPARE(FileIOGUI::existingPath(QString()), std::nullopt);
    QCOMPARE(FileIOGUI::existingPath(dir.filePath(QStringLiteral("gone"))), std::nullopt);
}

void FileIOGUITest::chooser_is_toolkit_folder_dialog()
{
    QTemporaryDir dir;
    QString title;
    // The flags start at the opposite of what is checked below, so a handler that never ran fails
    // the test.
    bool dirsOnly = false;
    bool native = true;
    bool picksFiles = true;
    QString startFolder;
    whenDialogOpens([&](QFileDialog &dialog) {
        title = dialog.windowTitle();
        dirsOnly = dialog.testOption(QFileDialog::ShowDirsOnly);
        native = !dialog.testOption(QFileDialog::DontUseNativeDialog);
        const QFileDialog::FileMode mode = dialog.fileMode();
        picksFiles = mode == QFileDialog::AnyFile || mode == QFileDialog::ExistingFile ||
                     mode == QFileDialog::ExistingFiles;
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        startFolder = dialog.directory().canonicalPath();
        dialog.reject();
    });
    FileIOGUI().getDirectoryName(nullptr, QStringLiteral("Choose Source Folder"), dir.path());

    QCOMPARE(title, QStringLiteral("Choose Source Folder"));
    QVERIFY(dirsOnly);
    QVERIFY(!picksFiles);
#ifdef Q_OS_LINUX
    QVERIFY(!native);
#endif
    QCOMPARE(startFolder, QDir(dir.path()).canonicalPath());
}

void FileIOGUITest::cancel_returns_nothing()
{
    QTemporaryDir dir;
    whenDialogOpens([](QFileDialog &dialog) { dialog.reject(); });
    QCOMPARE(FileIOGUI().getDirectoryName(nullptr, QStringLiteral("Choose"), dir.path()),
             std::nullopt);
}

void FileIOGUITest::chosen_existing_folder_is_returned()
{
    QTemporaryDir dir;
    // A subfolder, not the start folder, so handing back the start folder unchanged would fail.
    const QString folder = dir.filePath(QStringLiteral("corpus"));
    QVERIFY(QDir().mkpath(folder));
    whenDialogOpens([&](QFileDialog &dialog) {
        dialog.setDirectory(folder);
        // The cast is needed because accept() is protected in QFileDialog but public in QDialog.
        static_cast<QDialog &>(dialog).accept(); // QFileDialog's own accept() runs
    });
    const std::optional<QString> chosen =
        FileIOGUI().getDirectoryName(nullptr, QStringLiteral("Choose"), dir.path());
    QVERIFY(chosen);
    QCOMPARE(QDir(*chosen).canonicalPath(), QDir(folder).canonicalPath());
}

void FileIOGUITest::files_of_type_by_exact_extension()
{
    const FileIOGUI gui;
    // "c.Txt", "notes.txt.bak" and the bare ".txt" are dropped. The rest is sorted by number, so
    // b2 comes before b10, where plain text order would put b10 first.
    QCOMPARE(gui.filesOfType({"/d/b10.txt", "/d/b2.TXT", "/d/c.Txt", "/d/notes.txt.bak", "/d/.txt",
                              "/d/a.txt"}),
             (QStringList{"/d/a.txt", "/d/b2.TXT", "/d/b10.txt"}));
}

MORVANE_GUI_TEST_MAIN_NO_ICONS(FileIOGUITest)
#include "FileIOGUI_test.moc"
