// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIOGUI.h"

#include <QFileInfo>

// Runs modal dialogs for one file type and returns what the user picked. setFileType derives the
// dialog filters and the extension list from the type: the file dialogs show the filters, while
// openDir, which only picks a folder, selects the files below it by extension. openFile and
// saveFile differ just in the Qt function they pass to chooseFile. The constructor's parent goes
// unused; each dialog is given its own.
FileIOGUI::FileIOGUI(QWidget * /*parent*/, const QString &type)
{
    setFileType(type);
}

void FileIOGUI::setFileType(const QString &type)
{
    // The three fields are set together, as the dialogs read `filters` and filesOfType reads
    // `ext`: "csv" gives "csv Files (*.csv)" and ".csv".
    fileType = type;
    if (type == QLatin1String("txt")) {
        filters = QStringList{QStringLiteral("Text Documents (*.txt *.TXT)"),
                              QStringLiteral("All Files (*.*)")};
        ext = QStringList{QStringLiteral(".txt"), QStringLiteral(".TXT")};
    } else {
        filters = QStringList{QStringLiteral("%1 Files (*.%1)").arg(type),
                              QStringLiteral("All Files (*.*)")};
        ext = QStringList{QLatin1Char('.') + type};
    }
}

QFileDialog::Options FileIOGUI::dialogOptions()
{
#ifdef Q_OS_LINUX
    return QFileDialog::DontUseNativeDialog;
#else
    return QFileDialog::Options();
#endif
}

std::optional<QString> FileIOGUI::existingPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> FileIOGUI::getDirectoryName(QWidget *parent, const QString &windowLabel,
                                                   const QString &directory) const
{
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, windowLabel, directory, dialogOptions() | QFileDialog::ShowDirsOnly);
    return existingPath(chosen);
}

QStringList FileIOGUI::openFiles(QWidget *parent, const QString &caption,
                                 const QString &directory) const
{
    // The dialog returns an empty list when it is cancelled; ";;" is Qt's separator between
    // filters.
    return FileIO::natural_sort(QFileDialog::getOpenFileNames(
        parent, caption, directory, filters.join(QStringLiteral(";;")), nullptr, dialogOptions()));
}

std::optional<FileIOGUI::ChosenFile> FileIOGUI::openFile(QWidget *parent, const QString &caption,
                                                         const QString &directory,
                                                         const QString &fileName) const
{
    return chooseFile(&QFileDialog::getOpenFileName, parent, caption, directory, fileName);
}

std::optional<FileIOGUI::ChosenFile> FileIOGUI::saveFile(QWidget *parent, const QString &caption,
                                                         const QString &directory,
                                                         const QString &fileName) const
{
    return chooseFile(&QFileDialog::getSaveFileName, parent, caption, directory, fileName);
}

std::optional<FileIOGUI::ChosenFile> FileIOGUI::chooseFile(SingleFileDialog dialog, QWidget *parent,
                                                           const QString &caption,
                                                           const QString &directory,
                                                           const QString &fileName) const
{
    ChosenFile chosen;
    // The dialog starts at the folder joined with the proposed name, /data and export giving
    // /data/export; an absolute fileName replaces the folder. The filter the user chose comes back
    // in chosen.filter.
    chosen.fileName = dialog(parent, caption, QDir(directory).filePath(fileName),
                             filters.join(QStringLiteral(";;")), &chosen.filter, dialogOptions());
    if (chosen.fileName.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QStringList> FileIOGUI::openDir(QWidget *parent, const QString &caption,
                                              const QString &directory,
                                              const QString &fileName) const
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, caption, QDir(directory).filePath(fileName),
                                          dialogOptions() | QFileDialog::ShowDirsOnly);
    // Returning nothing means cancelled or no longer a folder; a folder without matching files
    // gives an empty list instead.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) {
        return std::nullopt;
    }
    return filesOfType(FileIO::walkFilePaths(chosen));
}

QStringList FileIOGUI::filesOfType(const QStringList &paths) const
{
    QStringList matching;
    for (const QString &path : paths) {
        const QString name = FileIO::getFileNameOnly(path);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // A dot at 0 starts a hidden file's name, so ".txt" alone has no extension, and -1 is no
        // dot at all. "a.b.txt" counts as ".txt"; "a.Txt" does not match, since the comparison is
        // case-sensitive.
        if (dot > 0 && ext.contains(name.mid(dot))) {
            matching << path;
        }
    }
    return FileIO::natural_sort(matching);
}
