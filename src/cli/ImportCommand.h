// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace cli {

// The options of the import command.
struct ImportArguments
{
    QString source;
    QString corpus;
    QStringList fields;
};

// Reads the command line of import; a wrong one ends the process with the
// usage and status 2.
ImportArguments parseImport(const QCoreApplication &app);
// Imports the article files into the corpus folder; returns the process's
// status.
int import(QCoreApplication &app, const ImportArguments &args);

} // namespace cli
