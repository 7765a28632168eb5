// SPDX-License-Identifier: GPL-3.0-or-later
//
// scratch_bench SENTENCES
//
// Writes SENTENCES sentence files (45 a document, as a clustering run
// names them) into two scratch sentence folders, then removes one as the
// program does (a SentenceFolder let go of) and the other with
// QDir::removeRecursively, timing each step. The page cache is warm for
// both; run it on the disk that holds the temporary folder.

#include "NewFile.h"
#include "SentenceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

template <class Work>
double secondsOf(const Work &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeSentences(const QString &folder, int sentences)
{
    const QDir dir(folder);
    for (int i = 0; i < sentences; ++i) {
        NewFile::write_text(dir.filePath(QStringLiteral("%1_%2.txt").arg(i / 45).arg(i % 45)),
                            QStringLiteral("Sentence %1 of a generated corpus, about as long "
                                           "as one of a research paper's sentences.\n")
                                .arg(i));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int sentences = argc > 1 ? std::atoi(argv[1]) : 100000;
    SentenceFolderHold scratch = SentenceFolder::create();
    const QString ours = scratch->path();
    const double write = secondsOf([&] { writeSentences(ours, sentences); });
    const double remove = secondsOf([&] { scratch.reset(); });
    QTemporaryDir plain(QDir(QDir::tempPath()).filePath(QStringLiteral("scratch-bench-XXXXXX")));
    plain.setAutoRemove(false);
    writeSentences(plain.path(), sentences);
    const double removeQt = secondsOf([&] { QDir(plain.path()).removeRecursively(); });
    std::printf("%d sentence files: written in %.1f s; removed as a sentence folder in %.1f s%s, "
                "by QDir::removeRecursively in %.1f s\n",
                sentences, write, remove, QDir(ours).exists() ? " (NOT all)" : "", removeQt);
    return 0;
}
