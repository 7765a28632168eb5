// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportDialog.h"

#include "ArticleFields.h"
#include "FileIOGUI.h"
#include "ImportLog.h"
#include "NumberText.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

// Builds the import window and steers one ArticleImport at a time through it. start_import()
// checks the two folders, clears the last outcome and starts a fresh engine, whose signals feed
// the progress, the skipped list and the outcome kept in `summary` and `failure`. Those two are
// only stored as they arrive; show_end() reads them once the thread has finished, to choose the
// closing message and whether clustering is offered. stop_import() merely asks, so a stopped run
// also ends through show_end().
ImportDialog::ImportDialog(QWidget *parent)
    : QDialog(parent), chooseFolder([](QWidget *owner, const QString &title, const QString &at) {
        return FileIOGUI().getDirectoryName(owner, title, at);
    })
{
    setWindowTitle(QStringLiteral("Import Article Files"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral(
        "Turns a folder of PLOS article XML files (one article a file, as the bulk corpus "
        "comes; sub-folders are read too) into a corpus folder as the Text Collection Tool "
        "writes one. An import stopped or cut short carries on when started again with the "
        "same folders."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *grid = new QGridLayout;
    const auto folderRow = [&](int row, const QString &label, const QString &title) {
        auto *edit = new QLineEdit;
        auto *browse = new QPushButton(QStringLiteral("Browse\u2026"));
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        // The handler outlives this constructor, so it copies `edit` and `title` instead of taking
        // references. It reads chooseFolder at the click, which lets setFolderChooser() take
        // effect after the rows are built.
        connect(browse, &QPushButton::clicked, this, [this, edit, title] {
            if (const std::optional<QString> folder = chooseFolder(
                    this, title, edit->text().isEmpty() ? QDir::homePath() : edit->text())) {
                edit->setText(*folder);
            }
        });
        return edit;
    };
    lineEditSource = folderRow(0, QStringLiteral("Article files:"),
                               QStringLiteral("Choose the Folder of Article Files"));
    lineEditCorpus =
        folderRow(1, QStringLiteral("Corpus folder:"), QStringLiteral("Choose the Corpus Folder"));
    layout->addLayout(grid);
    progressBar = new QProgressBar;
    // A range of 0 to 1 at value 0 draws an empty, idle bar; 0 to 0 would draw the busy animation.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    layout->addWidget(progressBar);
    labelStatus = new QLabel;
    labelStatus->setWordWrap(true);
    labelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(labelStatus);
    skippedList = new QPlainTextEdit;
    skippedList->setReadOnly(true);
    skippedList->setPlaceholderText(QStringLiteral("Files skipped, and why"));
    layout->addWidget(skippedList, 1);
    auto *buttons = new QHBoxLayout;
    pushButtonImport = new QPushButton(QStringLiteral("Import"));
    pushButtonStop = new QPushButton(QStringLiteral("Stop"));
    pushButtonStop->setEnabled(false);
    pushButtonCluster = new QPushButton(QStringLiteral("Cluster Sections"));
    pushButtonCluster->setEnabled(false);
    pushButtonCluster->setToolTip(
        QStringLiteral("Makes the corpus's sections (its auto folder) the source folder of the "
                       "Text Clustering Tool."));
    auto *close = new QPushButton(QStringLiteral("Close"));
    buttons->addWidget(pushButtonImport);
    buttons->addWidget(pushButtonStop);
    buttons->addStretch();
    buttons->addWidget(pushButtonCluster);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(pushButtonImport, &QPushButton::clicked, this, &ImportDialog::start_import);
    connect(pushButtonStop, &QPushButton::clicked, this, &ImportDialog::stop_import);
    connect(pushButtonCluster, &QPushButton::clicked, this, [this] {
        // The folder comes from `corpus`, as start_import() last read it, not from the field,
        // which may have been edited since.
        emit signal_cluster_folder(QDir(corpus).filePath(QLatin1String(ArticleFields::kSections)));
        hide();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 460);
}

ImportDialog::~ImportDialog() = default;

bool ImportDialog::running() const
{
    // The job is kept after its run has ended, so having one is not enough: its thread decides.
    return job && job->thread()->isRunning();
}

void ImportDialog::start_import()
{
    // This is a public slot, so the disabled Import button alone would not keep a second run from
    // replacing the job under way.
    if (running()) {
        return;
    }
    const QString source = lineEditSource->text().trimmed();
    corpus = lineEditCorpus->text().trimmed();
    if (source.isEmpty() || corpus.isEmpty()) {
        prompter.warn(this, QStringLiteral("Choose the folder of article files and the corpus "
                                           "folder first. "));
        return;
    }
    if (!QFileInfo(source).isDir()) {
        prompter.warn(this, QStringLiteral("The folder of article files %1 does not exist. ")
                                .arg(QDir::toNativeSeparators(source)));
        return;
    }
    summary.reset();
    failure.clear();
    skipped = 0;
    skippedList->clear();
    pushButtonCluster->setEnabled(false);
    // Assigning the new job destroys the previous one, whose thread is no longer running by the
    // check at the top.
    job = std::make_unique<EngineRun<ArticleImport>>(
        std::make_unique<ArticleImport>(ArticleImport::Settings{source, corpus}));
    ArticleImport *engine = &job->engine();
    connect(engine, &ArticleImport::signal_progress, this, &ImportDialog::show_progress);
    connect(engine, &ArticleImport::signal_skipped, this, &ImportDialog::show_skipped);
    // With `this` as the context, the lambda runs on the dialog's thread even when the engine
    // emits from its own, so `summary` needs no lock. The same holds for `failure`.
    connect(engine, &ArticleImport::signal_summary, this,
            [this](const ArticleImport::Summary &s) { summary = s; });
    connect(engine, &ArticleImport::signal_failed, this,
            [this](const QString &message) { failure = message; });
    connect(job->thread(), &QThread::finished, this, &ImportDialog::show_end);
    pushButtonImport->setEnabled(false);
    pushButtonStop->setEnabled(true);
    progressBar->setRange(0, 0); // busy until the files are counted
    labelStatus->setText(QStringLiteral("Finding the article files\u2026"));
    // Started last, when every signal is connected and the widgets show the new run, so that no
    // early progress or failure is lost or overwritten.
    job->start();
}

void ImportDialog::stop_import()
{
    if (running()) {
        job->engine().stop_running();
        pushButtonStop->setEnabled(false);
        labelStatus->setText(QStringLiteral("Stopping after the files under way\u2026"));
    }
}

void ImportDialog::show_progress(int done, int files)
{
    // At least 1, because a folder without files would otherwise set 0 to 0 and leave the bar
    // looking busy.
    progressBar->setRange(0, std::max(files, 1));
    progressBar->setValue(done);
    // A disabled Stop button marks a stop already asked for. Progress that still comes in moves
    // the bar but must not replace the "Stopping" text.
    if (pushButtonStop->isEnabled()) {
        labelStatus->setText(QStringLiteral("Imported %1 of %2 files")
                                 .arg(NumberText::grouped(done), NumberText::grouped(files)));
    }
}

void ImportDialog::show_skipped(const QString &file, const QString &reason)
{
    // The count goes on past the limit, since show_end() needs the full number: with 250 files
    // skipped, 200 are named and the closing line speaks of 50 more.
    if (++skipped <= kSkippedShown) {
        skippedList->appendPlainText(QStringLiteral("%1: %2").arg(file, reason));
    }
}

void ImportDialog::show_end()
{
    pushButtonImport->setEnabled(true);
    pushButtonStop->setEnabled(false);
    // A maximum still at 0 means that no progress ever came; without this the bar would stay busy
    // after the end.
    if (progressBar->maximum() == 0) {
        progressBar->setRange(0, 1);
    }
    if (skipped > kSkippedShown) {
        skippedList->appendPlainText(
            QStringLiteral("\u2026 and %1 more, listed in %2")
                .arg(NumberText::grouped(skipped - kSkippedShown),
                     QDir(corpus).filePath(QLatin1String(ImportLog::kFile))));
    }
    // A failure message outweighs a summary, and a run that left neither also counts as failed,
    // with "it ended early" as its reason.
    if (!failure.isEmpty() || !summary) {
        labelStatus->setText(
            QStringLiteral("The import failed: %1")
                .arg(failure.isEmpty() ? QStringLiteral("it ended early") : failure));
        return;
    }
    labelStatus->setText(
        ArticleImport::headline(*summary) +
        QStringLiteral(", into %1.").arg(QDir::toNativeSeparators(corpus)) +
        (summary->stopped ? QStringLiteral(" Import again to carry on.") : QString()));
    // Files from earlier runs count too: 0 imported and 500 already there still offers clustering,
    // provided the sections folder exists.
    pushButtonCluster->setEnabled(
        summary->imported + summary->already > 0 &&
        QFileInfo(QDir(corpus).filePath(QLatin1String(ArticleFields::kSections))).isDir());
}

void ImportDialog::closeEvent(QCloseEvent *event)
{
    // The import goes on while the dialog is hidden only if asked to stop:
    // a window closed is an import given up, and carried on next time.
    stop_import();
    // Closing only hides the dialog, so the widgets are still there when the stopped run reaches
    // show_end().
    event->accept();
}
