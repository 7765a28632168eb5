// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSpace.h"
#include "Weighting.h"

#include <QString>

#include <memory>
#include <vector>

// The table of weightings that the window, the command line, the help and
// the run record all read: one row a weighting, in the order they are offered.
class Weightings
{
public:
    struct Entry
    {
        Weighting weighting;
        // In the settings file, run.json and --weighting.
        const char *name;
        // In the window's list and the help.
        const char *label;
        // The window's tooltip line; empty: none.
        const char *tooltip;
        // --weighting's words for it; empty: its name alone says it.
        const char *summary;
        // It takes a number of directions (Dimensions, --dims).
        bool dimensions;
        std::unique_ptr<RowSpace> (*make)(int dimensions);
    };

    static const std::vector<Entry> &all();
    // The first row: the weighting of a run that names none.
    static const Entry &fallback() { return all().front(); }
    static const Entry &of(Weighting weighting);
    // Null for a name no row has.
    static const Entry *named(const QString &name);

    static QString name(Weighting weighting) { return QLatin1String(of(weighting).name); }
    static std::unique_ptr<RowSpace> space(Weighting weighting, int dimensions)
    {
        return of(weighting).make(dimensions);
    }
};
