// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArticleImport.h"
#include "EngineRun.h"
#include "Prompter.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// File > Import Article Files…: a folder of article XML files becomes a
// corpus folder, on a thread of its own, with its progress, the files it
// skipped and why, a Stop, and at the end the way to cluster the sections.
class ImportDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportDialog)

public:
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *, const QString &, const QString &)>;
    // Skipped files beyond this many are counted, not each named.
    static constexpr int kSkippedShown = 200;

    explicit ImportDialog(QWidget *parent = nullptr);
    // An import under way is asked to stop and waited for (its batch ends).
    ~ImportDialog() override;

    void setFolderChooser(FolderChooser chooser) { chooseFolder = std::move(chooser); }
    void setPrompter(Prompter given) { prompter = std::move(given); }
    bool running() const;

    QLineEdit *lineEditSource = nullptr;
    QLineEdit *lineEditCorpus = nullptr;
    QPushButton *pushButtonImport = nullptr;
    QPushButton *pushButtonStop = nullptr;
    QPushButton *pushButtonCluster = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *labelStatus = nullptr;
    QPlainTextEdit *skippedList = nullptr;

public slots:
    void start_import();
    void stop_import();

signals:
    // "Cluster Sections": the corpus's sections folder, for the clustering tab.
    void signal_cluster_folder(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void show_progress(int done, int files);
    void show_skipped(const QString &file, const QString &reason);
    void show_end();

    std::unique_ptr<EngineRun<ArticleImport>> job;
    std::optional<ArticleImport::Summary> summary;
    QString failure;
    QString corpus;
    int skipped = 0;
    FolderChooser chooseFolder;
    Prompter prompter = Prompter::dialogs();
};
