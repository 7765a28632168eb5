// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestFiles.h"

#include <QString>

// Three topics (the sky, bread, fields) over three articles, two sentences
// of each topic in each: a corpus whose clusters can be merged and split.
inline void writeThreeTopics(const QString &folder)
{
    static const char *const articles[] = {
        "Telescopes observe distant galaxies at night. Astronomers point telescopes at distant "
        "stars. Bakers knead bread dough in the morning. The bakers shape the bread and bake the "
        "loaves. Farmers plant wheat in the fields. The farmers harvest wheat and barley.",
        "Stars and planets fill distant galaxies. The astronomers saw the light of the stars. "
        "The oven baked the bread and the dough. Bakers mix flour and butter for the bread. "
        "Farmers water the fields of barley. The fields of wheat need rain and farmers.",
        "Galaxies hold stars and planets. Telescopes show astronomers the planets. Bread dough "
        "rises before the bakers bake it. Loaves of bread come out of the oven. Rain falls on "
        "the fields of the farmers. Barley and wheat grow in the fields.",
    };
    for (int a = 0; a < 3; ++a) {
        writeFile(folder + QStringLiteral("/article%1.txt").arg(a), articles[a]);
    }
}

// A run's record without what differs from one writing to the next.
inline QJsonObject lastingRecord(const QString &path)
{
    QJsonObject record = QJsonDocument::fromJson(readBytes(path)).object();
    for (const char *key : {"started", "finished", "seconds", "version"}) {
        record.remove(QLatin1String(key));
    }
    return record;
}
