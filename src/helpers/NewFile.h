// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Files that do not exist yet, written in place: for a folder of the
// program's own that nobody reads before the writer is done. A failed write
// removes what it wrote and fails naming the file; an existing file is an
// error and stays as it was. No sync to the disk: for the many small files
// of such a folder.
class NewFile
{
public:
    static void write_text(const QString &path, const QString &text);
    // Copies the file `from` into `to`, with `from`'s permissions.
    static void copy(const QString &from, const QString &to);
};
