// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

class QIODevice;

// The records of a table read from a device a piece at a time, as
// CsvTable::parse reads them from bytes: a table of ten million rows (gigabytes)
// is never whole in memory, and never more than a QByteArray can hold.
class CsvReader
{
public:
    // Reads `pieceBytes` at a time.
    explicit CsvReader(QIODevice &device, qint64 pieceBytes = kPieceBytes);

    static constexpr qint64 kPieceBytes = qint64(4) << 20;

    // The next record (a last one without a line end too); none at the end.
    std::optional<QStringList> next();
    // True once a read of the device failed.
    bool failed() const { return readFailed; }
    // Whether the record next() gave last ended with a line end (a writer
    // stopped mid-record leaves one that does not).
    bool complete() const { return lastComplete; }

private:
    int peek();
    int take();

    QIODevice &source;
    const qint64 pieceSize;
    QByteArray piece;
    int at = 0;
    bool readFailed = false;
    bool lastComplete = false;
};
