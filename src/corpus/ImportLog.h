// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

// import.csv of a corpus folder made from article files: one row per file
// taken (its path below the source folder, "imported" or "skipped", the
// DOI, the article's file name, why it was skipped), appended and flushed a
// batch at a time, so that a killed import leaves every finished file listed
// and at worst a torn last line, which reading leaves out.
class ImportLog
{
public:
    static constexpr char kFile[] = "import.csv";
    static constexpr char kImported[] = "imported";
    static constexpr char kSkipped[] = "skipped";

    struct Row
    {
        QString source;
        QString outcome;
        QString id;
        QString name;
        QString reason;
    };

    // The complete rows of `corpus`'s log; none when there is none (or it is
    // no regular file, or larger than any import's).
    static std::vector<Row> read(const QString &corpus);

    // Starts the log afresh with its header and the `kept` rows. Throws
    // std::runtime_error when it cannot.
    ImportLog(const QString &corpus, const std::vector<Row> &kept);
    ~ImportLog();
    ImportLog(const ImportLog &) = delete;
    ImportLog &operator=(const ImportLog &) = delete;

    void append(const std::vector<Row> &rows);

private:
    std::unique_ptr<QFile> file;
};
