// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterOutput.h"

#include "Fail.h"
#include "NewFile.h"
#include "PosixFile.h"
#include "Stop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace {

// The path with links resolved; a path that does not exist yet resolves
// through its folder.
QString resolved(const QString &path)
{
    // A path that exists gets its links resolved in full, so two spellings of one folder compare
    // equal.
    const QFileInfo info(path);
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    // For a missing path, only its parent is resolved and the last part is put back as given. When
    // the parent is missing too, canonicalFilePath() gives an empty string, and the cleaned
    // absolute path is used with its links unresolved.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

} // namespace

// `into` is initialised from the member `target`, which must therefore stay declared before it in
// the class: members are built in order of declaration. Without cluster folders the report folder
// is used, and it may be empty, which means that nothing is written.
ClusterOutput::ClusterOutput(QString source_folder, QString target_folder, bool cluster_folders,
                             QString report_folder)
    : source(std::move(source_folder))
    , target(std::move(target_folder))
    , folders(cluster_folders)
    , into(cluster_folders ? target : std::move(report_folder))
{}

bool ClusterOutput::target_inside_source(const QString &source, const QString &target)
{
    // An empty path stands for a folder not given. It has to be caught here, before it is turned
    // into an absolute path, which would take it for the current folder.
    if (source.isEmpty() || target.isEmpty()) {
        return false;
    }
    const QString from = resolved(source);
    const QString to = resolved(target);
    // The slash keeps a sibling from passing as a child: with the source /data/text,
    // /data/text/out lies inside but /data/text2 does not. The root folder already ends in a slash
    // and gets no second one.
    return to == from || to.startsWith(from.endsWith(QLatin1Char('/')) ? from : from + '/');
}

// The lock is held as long as the returned object lives, so the caller must keep it until its last
// write into the folder is done.
std::unique_ptr<QLockFile> ClusterOutput::lock() const
{
    if (into.isEmpty()) {
        return nullptr;
    }
    if (!QFileInfo(into).isDir() && !QDir().mkpath(into)) {
        fail(QStringLiteral("Cannot create the folder %1").arg(into));
    }
    auto held = std::make_unique<QLockFile>(QDir(into).filePath(QLatin1String(kLock)));
    // A lock left by a run that was killed is taken over (its process is
    // gone); a live run's lock does not grow stale with its age.
    held->setStaleLockTime(0);
    // A wait of 0 ms makes a second run learn at once that the folder is taken, instead of
    // blocking until the first one ends.
    if (!held->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        held->getLockInfo(&pid, &host, &application);
        // LockFailedError means that another process holds the lock, so its process number is
        // worth telling. Other errors, such as a folder without write permission, get the plain
        // message.
        fail(held->error() == QLockFile::LockFailedError
                 ? QStringLiteral("Another run (process %1) is writing into %2; wait for it to "
                                  "end, or choose another folder.")
                       .arg(pid)
                       .arg(into)
                 : QStringLiteral("Cannot lock %1 for this run").arg(into));
    }
    return held;
}

void ClusterOutput::refuse_clearing_what_is_needed() const
{
    // The folder this run writes into loses the cluster folders of the run
    // recorded there: never the sentences this run reads, and never without
    // the folders' own report being replaced too.
    if (into.isEmpty()) {
        return;
    }
    if (const QStringList foreign = ClusterReport::foreign_report_files(into); !foreign.isEmpty()) {
        fail(QStringLiteral("%1 holds %2, which no clustering run wrote; a report would replace "
                            "them. Move them, or choose another folder.")
                 .arg(into, foreign.join(QStringLiteral(", "))));
    }
    for (const QString &earlier : ClusterReport::earlier_run_folders(into)) {
        // The overlap is tested both ways: an earlier cluster folder may lie inside the source, or
        // the source may be that folder or one below it. Reading sentences from /out/3_12 while
        // writing into /out is the second case.
        if (target_inside_source(source, earlier) || target_inside_source(earlier, source)) {
            fail(QStringLiteral("The source folder %1 and the cluster folder %2 of an earlier run "
                                "overlap, and writing into %3 would remove that folder. Copy the "
                                "sentences elsewhere first, or choose another folder.")
                     .arg(source, earlier, into));
        }
        // This is reached only when the folder holds at least one earlier cluster folder, so a
        // report alone may still go into a folder that has none.
        if (!folders) {
            fail(QStringLiteral("%1 holds the cluster folders of an earlier run (%2, ...); a "
                                "report alone would leave them without their report. Write the "
                                "report into another folder, or write cluster folders there.")
                     .arg(into, QFileInfo(earlier).fileName()));
        }
    }
}

// Both write(), for the names in the report, and copy_into(), for the folders on disk, call this
// with the same labels and files. The result must depend on those alone, or the report would name
// files that are elsewhere.
ClusterOutput::Placed ClusterOutput::cluster_folders(const std::vector<int> &labels,
                                                     const QStringList &files)
{
    // Clusters in order of their labels' first occurrence, then by size.
    std::vector<int> order;
    std::map<int, QList<int>> members;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        const int label = labels[static_cast<size_t>(i)];
        if (label < 0) {
            continue; // set aside: in no folder
        }
        // The test has to come before members[label] below, which creates the entry.
        if (!members.count(label)) {
            order.push_back(label);
        }
        members[label] << i;
    }
    // The stable sort keeps clusters of equal size in order of first occurrence. Labels 2, 0, 0,
    // -1, 2, 1 give the order 2, 0, 1 with sizes 2, 2, 1, and so the folders 3_2, 1_2 and 2_1.
    std::stable_sort(order.begin(), order.end(),
                     [&members](int a, int b) { return members[a].size() > members[b].size(); });
    Placed placed;
    for (const int label : order) {
        ClusterReport::Folder folder{
            QStringLiteral("%1_%2").arg(label + 1).arg(members[label].size()), QStringList()};
        for (const int i : members[label]) {
            folder.files << QFileInfo(files[i]).fileName();
        }
        placed.emplace_back(std::move(folder), members[label]);
    }
    return placed;
}

void ClusterOutput::copy_into(const QString &target, const std::vector<int> &labels,
                              const QStringList &files, const QStringList *texts,
                              const Going &going)
{
    int done = 0;
    // The total counts the sentences set aside as well, though they are in no folder. With 10
    // files and 2 set aside, the loop reports 0 to 7 of 10, and the call after it brings the count
    // to 10 of 10.
    const int total = files.size();
    const QDir out(target);
    // mkdir() makes one level only, so the parent folder must exist already.
    if (!out.exists() && !QDir().mkdir(target)) {
        fail(QStringLiteral("Cannot create the target folder %1").arg(target));
    }
    for (const auto &[cluster, rows] : cluster_folders(labels, files)) {
        const QString &name = cluster.name;
        PosixFile::remove_link(out.filePath(name)); // never copy through a link
        if (!out.exists(name) && !out.mkdir(name)) {
            fail(QStringLiteral("Cannot create the cluster folder %1").arg(out.filePath(name)));
        }
        const QDir folder(out.filePath(name));
        for (const int i : rows) {
            // The count passed is of the files finished before this one, so the first call says 0.
            // A stop leaves the files written so far in place.
            if (going && !going(done++, total)) {
                throw numeric::Stopped();
            }
            const QString from = files[i];
            const QString copy = folder.filePath(QFileInfo(from).fileName());
            if (QFileInfo::exists(copy)) {
                QFile::remove(copy);
            }
            if (texts) {
                // In place: the cluster folder's file is complete or the run fails.
                NewFile::write_text(copy, texts->at(i) + QLatin1Char('\n'));
                continue;
            }
            // Not QFile::copy, which syncs each copy to the disk: 40,000
            // sentences took 25 s instead of 1.
            NewFile::copy(from, copy);
        }
    }
    if (going) {
        going(total, total);
    }
}

void ClusterOutput::write(const ClusterData &data, const QStringList &files,
                          const QStringList *texts, const Sentences &sentences,
                          const RunRecord &run, const std::function<void(const QString &)> &warn,
                          const Going &going) const
{
    if (into.isEmpty()) {
        return;
    }
    if (!QFileInfo(into).isDir() && !QDir().mkpath(into)) {
        fail(QStringLiteral("Cannot create the folder %1").arg(into));
    }
    // The earlier folders go before anything new is written, since a new cluster folder can have
    // the same name as an old one.
    for (const QString &warning : ClusterReport::clear_earlier_run(into)) {
        warn(warning);
    }
    std::vector<ClusterReport::Folder> made;
    // Each sentence's file as the report names it: inside its cluster folder
    // when there are folders.
    QStringList named;
    if (folders) {
        // The list is indexed by sentence, not by cluster, so that it lines up with `files`. A
        // sentence set aside keeps an empty name.
        std::vector<QString> placed(static_cast<size_t>(files.size()));
        for (auto &[cluster, rows] : cluster_folders(data.kmeans.labels, files)) {
            for (int r = 0; r < rows.size(); ++r) {
                placed[static_cast<size_t>(rows[r])] = cluster.name + '/' + cluster.files[r];
            }
            // The folder is moved away only after the loop above has read its name and files.
            made.push_back(std::move(cluster));
        }
        named = QStringList(placed.begin(), placed.end());
    }
    const ClusterReport report(data, sentences(named), run);
    // The record goes first because it lists the folders about to be made: a run stopped during
    // the copying then leaves a trace of them.
    report.write_record(into, made, false);
    if (folders) {
        // When the copying is stopped, the exception leaves write() here and the report below is
        // not written.
        copy_into(target, data.kmeans.labels, files, texts, going);
    }
    report.write(into, made);
}
