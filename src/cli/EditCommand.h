// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <vector>

namespace cli {

// The options of the edit command: the report folder and its changes, in
// the order given.
struct EditArguments
{
    enum class Kind { Name, Merge, Split };
    struct Step
    {
        Kind kind;
        QString value; // "3=Methods", "2,5", "4" or "4:3"
    };
    QString folder;
    std::vector<Step> steps;
    std::uint64_t seed = 1;
    QString model;
};

// Reads the command line of edit; a wrong one ends the process with the
// usage and status 2.
EditArguments parseEdit(const QCoreApplication &app);
// Makes the changes to the report and writes it in place, whole or not at
// all; returns the process's status.
int edit(const EditArguments &args);

} // namespace cli
