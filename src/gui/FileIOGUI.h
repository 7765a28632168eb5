// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileIO.h"

#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// File and folder dialogs, set up the same way for every caller. On Linux
// they are the toolkit's own dialogs; elsewhere the platform's native ones.
class FileIOGUI
{
public:
    explicit FileIOGUI(QWidget *parent = nullptr, const QString &fileType = QStringLiteral("txt"));

    void setFileType(const QString &type);

    // Lets the user pick an existing folder; nothing when the dialog is
    // cancelled or the chosen path does not exist (any more).
    std::optional<QString>
    getDirectoryName(QWidget *parent,
                     const QString &windowLabel = QStringLiteral("Open File Directory"),
                     const QString &directory = QDir::currentPath()) const;

    // Several files to open, in natural order.
    QStringList openFiles(QWidget *parent, const QString &caption = QStringLiteral("Open file(s)"),
                          const QString &directory = QDir::currentPath()) const;

    struct ChosenFile
    {
        QString fileName;
        QString filter;
    };
    std::optional<ChosenFile> openFile(QWidget *parent,
                                       const QString &caption = QStringLiteral("Open file"),
                                       const QString &directory = QDir::currentPath(),
                                       const QString &fileName = QStringLiteral("import")) const;
    std::optional<ChosenFile> saveFile(QWidget *parent,
                                       const QString &caption = QStringLiteral("Save file"),
                                       const QString &directory = QDir::currentPath(),
                                       const QString &fileName = QStringLiteral("export")) const;

    // Every file of this type at any depth below the folder the user picks,
    // in natural order; nothing when that folder does not exist.
    std::optional<QStringList>
    openDir(QWidget *parent, const QString &caption = QStringLiteral("Open File Directory"),
            const QString &directory = QDir::currentPath(),
            const QString &fileName = QStringLiteral("import")) const;

    // The dialog options every dialog of this class uses.
    static QFileDialog::Options dialogOptions();
    // The path itself when something exists there, otherwise nothing.
    static std::optional<QString> existingPath(const QString &path);
    // Of `paths`, those whose extension is exactly one of `ext`, in natural order.
    QStringList filesOfType(const QStringList &paths) const;

    const FileIO fileIO{};
    QString fileType;
    QStringList filters;
    QStringList ext;

private:
    using SingleFileDialog = QString (*)(QWidget *, const QString &, const QString &,
                                         const QString &, QString *, QFileDialog::Options);
    std::optional<ChosenFile> chooseFile(SingleFileDialog dialog, QWidget *parent,
                                         const QString &caption, const QString &directory,
                                         const QString &fileName) const;
};
