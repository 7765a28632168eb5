// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetClusterViewer.h"

#include "BoldLabel.h"
#include "ClusterFiles.h"
#include "ClusterOutput.h"
#include "ClusterPlot.h"
#include "ClusterTable.h"
#include "EngineRun.h"
#include "ExceptionHandler.h"
#include "FileIOGUI.h"
#include "NavigationToolbar2.h"
#include "NumberText.h"
#include "PlosConfig.h"
#include "SearchCurvePlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QThread>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kMinimumHeight = 400;
constexpr int kProgressBarWidth = 320;
constexpr int kSidePaneWidth = 440;
constexpr int kSearchCurveHeight = 200;
constexpr int kHoverCharacters = 150;
constexpr int kUncountedMaxK = 999999; // the k box before the sentences are counted
// The keys of the remembered check boxes, in the order of optionBoxes().
const QStringList kBoxKeys{"adjectives", "adpositions", "conjunctions", "nouns",
                           "pronouns",   "adverbs",     "verbs",        "auto_k"};
QHBoxLayout *row()
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QSpinBox *spinBox(int minimum, int maximum, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// What decides a run's clusters besides its seed, as one text.
QString clusteringSettings(const ClusterFiles::Settings &settings)
{
    QStringList parts{settings.source_folder_path, weightingName(settings.weighting),
                      QString::number(settings.no_of_features), QString::number(settings.min_freq),
                      settings.auto_custer_size ? QStringLiteral("auto")
                                                : QString::number(settings.no_of_clusters)};
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        parts << (settings.parts_of_speech.has(tag) ? PartsOfSpeech::nameOf(tag) : QString());
    }
    return parts.join(QChar(0));
}

} // namespace

WidgetClusterViewer::WidgetClusterViewer(const QString &source_path, const QString &target_path,
                                         QWidget *parent)
    : QWidget(parent)
    , journalUrl(PlosConfig::fromEnvironment().journal_url)
    , showSentence([](QWidget *owner, const SentenceBox::Content &content) {
        SentenceBox box(content, owner);
        box.exec();
    })
    , chooseFolder([](QWidget *owner, const QString &title, const QString &folder) {
        return FileIOGUI().getDirectoryName(owner, title, folder);
    })
{
    setAutoFillBackground(true);
    setMinimumHeight(kMinimumHeight);
    tweak_interface();
    lineEditClusterSourcePath->setText(source_path);
    lineEditClusterTargetPath->setText(target_path);
    create_connections();
    toggle_auto_cluster_size();
}

// A run still at work is asked to stop, and its thread waited for, by its EngineRun.
WidgetClusterViewer::~WidgetClusterViewer() = default;

void WidgetClusterViewer::setFolderChooser(FolderChooser chooser)
{
    chooseFolder = std::move(chooser);
}

void WidgetClusterViewer::setTaggerFolder(const QString &folder)
{
    taggerFolder = folder;
}

void WidgetClusterViewer::setEngineSetup(std::function<void(ClusterFiles &)> setup)
{
    engineSetup = std::move(setup);
}

void WidgetClusterViewer::setSentenceShower(SentenceShower shower)
{
    showSentence = std::move(shower);
}

void WidgetClusterViewer::setJournalUrl(const QString &url)
{
    journalUrl = url;
}

QList<QCheckBox *> WidgetClusterViewer::optionBoxes() const
{
    return {checkBoxAdjectives, checkBoxAdpositions, checkBoxConjunctions, checkBoxNouns,
            checkBoxPronouns,   checkBoxAderbs,      checkBoxVerbs,        checkBoxAutoClusterSize};
}

void WidgetClusterViewer::save_settings(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("clustering"));
    settings.setValue(QStringLiteral("source"), lineEditClusterSourcePath->text());
    settings.setValue(QStringLiteral("target"), lineEditClusterTargetPath->text());
    const QList<QCheckBox *> boxes = optionBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        settings.setValue(kBoxKeys[i], boxes[i]->isChecked());
    }
    settings.setValue(QStringLiteral("max_features"), spinBoxF->value());
    settings.setValue(QStringLiteral("min_freq"), spinBoxMinF->value());
    settings.setValue(QStringLiteral("weighting"), comboBoxWeighting->currentData());
    settings.setValue(QStringLiteral("k"), spinBoxK->value());
    settings.setValue(QStringLiteral("max_k"), spinBoxMaxK->value());
    settings.endGroup();
}

void WidgetClusterViewer::restore_settings(const QSettings &settings)
{
    const auto value = [&settings](const QString &key) {
        return settings.value(QStringLiteral("clustering/") + key);
    };
    const auto number = [&value](const QString &key, QSpinBox *box) {
        bool ok = false;
        const int read = value(key).toInt(&ok);
        if (ok) {
            box->setValue(read); // within the box's range, whatever the file says
        }
    };
    if (const QVariant source = value(QStringLiteral("source")); source.isValid()) {
        lineEditClusterSourcePath->setText(source.toString());
    }
    if (const QVariant target = value(QStringLiteral("target")); target.isValid()) {
        lineEditClusterTargetPath->setText(target.toString());
    }
    const QList<QCheckBox *> boxes = optionBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        if (const QVariant ticked = value(kBoxKeys[i]); ticked.isValid()) {
            boxes[i]->setChecked(ticked.toBool());
        }
    }
    number(QStringLiteral("max_features"), spinBoxF);
    number(QStringLiteral("min_freq"), spinBoxMinF);
    number(QStringLiteral("k"), spinBoxK);
    number(QStringLiteral("max_k"), spinBoxMaxK);
    if (const int index = comboBoxWeighting->findData(value(QStringLiteral("weighting")));
        index >= 0) {
        comboBoxWeighting->setCurrentIndex(index);
    }
}

void WidgetClusterViewer::tweak_interface()
{
    auto *layout = new QVBoxLayout(this);

    // Row 1: the two folders.
    auto *folders = new QGridLayout;
    folders->setContentsMargins(0, 0, 0, 0);
    const QIcon folderIcon(QStringLiteral(":/icons/folder_add.png"));
    auto *source = row();
    lineEditClusterSourcePath = new QLineEdit(this);
    pushButtonChooseClusterSource = new QPushButton(folderIcon, QStringLiteral("Choose"), this);
    source->addWidget(boldLabel(QStringLiteral("Source Folder"), this));
    source->addWidget(lineEditClusterSourcePath);
    source->addWidget(pushButtonChooseClusterSource);
    auto *target = row();
    lineEditClusterTargetPath = new QLineEdit(this);
    pushButtonChooseClusterTarget = new QPushButton(folderIcon, QStringLiteral("Choose"), this);
    target->addWidget(boldLabel(QStringLiteral("Target Folder"), this));
    target->addWidget(lineEditClusterTargetPath);
    target->addWidget(pushButtonChooseClusterTarget);
    folders->addLayout(source, 0, 0);
    folders->addLayout(target, 0, 1);
    layout->addLayout(folders);

    // Row 2: the parts of speech whose words make the vocabulary.
    auto *features = row();
    features->addWidget(boldLabel(QStringLiteral("Cluster Features"), this));
    const auto box = [this, features](const QString &text) {
        auto *check = new QCheckBox(text, this);
        check->setChecked(true);
        features->addWidget(check);
        connect(check, &QCheckBox::stateChanged, this,
                ExceptionHandler::guarded([this] { reset_vocabulary(); }));
        return check;
    };
    checkBoxAdjectives = box(QStringLiteral("Adjectives"));
    checkBoxAdpositions = box(QStringLiteral("Adpositions"));
    checkBoxConjunctions = box(QStringLiteral("Conjunctions"));
    checkBoxNouns = box(QStringLiteral("Nouns"));
    checkBoxPronouns = box(QStringLiteral("Pronouns"));
    checkBoxAderbs = box(QStringLiteral("Adverbs"));
    checkBoxVerbs = box(QStringLiteral("Verbs"));
    features->addStretch();
    layout->addLayout(features);

    // Row 3: the vocabulary's limits and weighting.
    auto *limits = row();
    spinBoxF = spinBox(-1, 999999, -1, this);
    spinBoxF->setSpecialValueText(QStringLiteral("no limit"));
    spinBoxMinF = spinBox(1, 100, 1, this);
    limits->addWidget(boldLabel(QStringLiteral("Max Features"), this));
    limits->addWidget(spinBoxF);
    limits->addWidget(boldLabel(QStringLiteral("Min Freq (per feature)"), this));
    limits->addWidget(spinBoxMinF);
    comboBoxWeighting = new QComboBox(this);
    comboBoxWeighting->addItem(QStringLiteral("Word counts"), weightingName(Weighting::Counts));
    comboBoxWeighting->addItem(QStringLiteral("TF-IDF"), weightingName(Weighting::TfIdf));
    comboBoxWeighting->setToolTip(
        QStringLiteral("TF-IDF weighs rare words above common ones and makes long and short "
                       "sentences alike: clusters follow topics rather than sentence length."));
    limits->addWidget(boldLabel(QStringLiteral("Weighting"), this));
    limits->addWidget(comboBoxWeighting);
    limits->addStretch();
    layout->addLayout(limits);

    // Row 4: the number of clusters, given or searched for.
    auto *kRow = row();
    // Any k up to one less than the sentences: until a run has counted them,
    // any k at all.
    spinBoxK = spinBox(1, kUncountedMaxK, 2, this);
    checkBoxAutoClusterSize = new QCheckBox(this);
    checkBoxAutoClusterSize->setChecked(true);
    kRow->addWidget(boldLabel(QStringLiteral("Clusters"), this));
    kRow->addWidget(spinBoxK);
    kRow->addWidget(new QLabel(QStringLiteral("Auto Detect"), this));
    kRow->addWidget(checkBoxAutoClusterSize);
    // The largest k the search tries; its lowest value means no bound.
    spinBoxMaxK = spinBox(1, 999999, 1, this);
    spinBoxMaxK->setSpecialValueText(QStringLiteral("no limit"));
    spinBoxMaxK->setToolTip(QStringLiteral("The largest number of clusters Auto Detect tries."));
    kRow->addWidget(boldLabel(QStringLiteral("Max k"), this));
    kRow->addWidget(spinBoxMaxK);
    kRow->addStretch();
    layout->addLayout(kRow);

    // Row 5: the buttons and the progress of a run.
    auto *buttons = row();
    pushButtonPreview = new QPushButton(QIcon(QStringLiteral(":/icons/search.png")),
                                        QStringLiteral("&Preview"), this);
    pushButtonStart = new QPushButton(QIcon(QStringLiteral(":/icons/page_white_get.png")),
                                      QStringLiteral("&Create Clusters"), this);
    pushButtonStop =
        new QPushButton(QIcon(QStringLiteral(":/icons/stop.png")), QStringLiteral("&Stop"), this);
    pushButtonStop->setEnabled(false); // nothing runs yet
    labelSearchProgress = new QLabel(this);
    // Long progress texts wrap rather than widen the window.
    labelSearchProgress->setWordWrap(true);
    labelSearchProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressBarClusters = new QProgressBar(this);
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
    progressBarClusters->setTextVisible(false);
    progressBarClusters->setMaximumWidth(kProgressBarWidth);
    buttons->addWidget(pushButtonPreview);
    buttons->addWidget(pushButtonStart);
    buttons->addWidget(pushButtonStop);
    buttons->addWidget(labelSearchProgress, 1);
    buttons->addWidget(progressBarClusters);
    layout->addLayout(buttons);

    // Rows 6 and 7: the plot's tools and the find field, then the plot
    // beside the cluster table and the k search's curve.
    canvas = new ClusterPlot(this);
    toolbar = new NavigationToolbar2(canvas, this);
    auto *tools = row();
    tools->addWidget(toolbar);
    tools->addStretch();
    lineEditFind = new QLineEdit(this);
    lineEditFind->setPlaceholderText(QStringLiteral("Find sentences (Ctrl+F)"));
    lineEditFind->setClearButtonEnabled(true);
    lineEditFind->setToolTip(
        QStringLiteral("Rings the sentences holding these words; Enter centres them in turn."));
    lineEditFind->setMinimumWidth(180);
    labelFindCount = new QLabel(this);
    tools->addWidget(lineEditFind);
    tools->addWidget(labelFindCount);
    layout->addLayout(tools);
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        lineEditFind->setFocus(Qt::ShortcutFocusReason);
        lineEditFind->selectAll();
    });

    auto *plots = new QSplitter(Qt::Horizontal, this);
    plots->setChildrenCollapsible(false);
    auto *side = new QWidget(plots);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    clusterTable = new ClusterTable(side);
    searchCurve = new SearchCurvePlot(side);
    searchCurve->setMinimumHeight(kSearchCurveHeight);
    searchCurve->setMaximumHeight(kSearchCurveHeight);
    searchCurve->hide();
    sideLayout->addWidget(clusterTable, 1);
    sideLayout->addWidget(searchCurve);
    plots->addWidget(canvas);
    plots->addWidget(side);
    plots->setStretchFactor(0, 1);
    plots->setStretchFactor(1, 0);
    plots->setSizes({800, kSidePaneWidth});
    layout->addWidget(plots, 1);
}

void WidgetClusterViewer::create_connections()
{
    const auto wire = [this](auto *sender, auto signal, auto slot) {
        connect(sender, signal, this, ExceptionHandler::guarded(slot));
    };
    wire(pushButtonPreview, &QPushButton::clicked, [this] { start_work_thread(false); });
    wire(pushButtonStart, &QPushButton::clicked, [this] { start_work_thread(true); });
    wire(pushButtonStop, &QPushButton::clicked, [this] { stop_work_thread(); });
    wire(pushButtonChooseClusterSource, &QPushButton::clicked, [this] { choose_source_folder(); });
    wire(pushButtonChooseClusterTarget, &QPushButton::clicked, [this] { choose_target_folder(); });
    wire(checkBoxAutoClusterSize, &QCheckBox::toggled, [this] { toggle_auto_cluster_size(); });
    wire(spinBoxF, QOverload<int>::of(&QSpinBox::valueChanged), [this] { reset_vocabulary(); });
    // Lowering the minimum must be able to bring dropped words back, and
    // sentences of another folder need their own vocabulary.
    wire(spinBoxMinF, QOverload<int>::of(&QSpinBox::valueChanged), [this] { reset_vocabulary(); });
    wire(comboBoxWeighting, QOverload<int>::of(&QComboBox::currentIndexChanged),
         [this] { reset_vocabulary(); });
    wire(lineEditClusterSourcePath, &QLineEdit::textChanged, [this] { reset_caches(); });
    wire(searchCurve, &SearchCurvePlot::signal_k_chosen, [this](int k) { preview_k(k); });
    wire(canvas, &ClusterPlot::signal_picked,
         [this](const QList<int> &sentences) { canvas_onclick(sentences); });
    wire(canvas, &ClusterPlot::signal_hovered,
         [this](int sentence, const QPoint &global) { show_hover(sentence, global); });
    wire(clusterTable, &ClusterTable::signal_selected, [this] { refresh_highlight(); });
    wire(clusterTable, &ClusterTable::signal_zoom,
         [this](int label) { canvas->zoom_to_cluster(label); });
    wire(lineEditFind, &QLineEdit::textChanged,
         [this](const QString &phrase) { find_sentences(phrase); });
    wire(lineEditFind, &QLineEdit::returnPressed, [this] { find_next(); });
}

void WidgetClusterViewer::reset_vocabulary()
{
    vocabulary.reset();
    searchCurve->hide();
}

void WidgetClusterViewer::reset_caches()
{
    searchCurve->hide();
    sent_paths.reset();
    spinBoxK->setMaximum(kUncountedMaxK);
    sent_origins.reset();
    cacheFolder.reset();
    vocabulary.reset();
}

void WidgetClusterViewer::toggle_auto_cluster_size()
{
    spinBoxK->setEnabled(!checkBoxAutoClusterSize->isChecked());
}

void WidgetClusterViewer::choose_source_folder()
{
    if (const std::optional<QString> folder =
            chooseFolder(this, QStringLiteral("Choose Source Folder"), QDir::homePath())) {
        lineEditClusterSourcePath->setText(*folder);
        lineEditClusterSourcePath->setCursorPosition(0);
    }
}

void WidgetClusterViewer::choose_target_folder()
{
    if (const std::optional<QString> folder =
            chooseFolder(this, QStringLiteral("Choose Target Folder"), QDir::homePath())) {
        lineEditClusterTargetPath->setText(*folder);
        lineEditClusterTargetPath->setCursorPosition(0);
    }
}

void WidgetClusterViewer::warn(const QString &text)
{
    prompter.warn(this, text);
}

void WidgetClusterViewer::setPrompter(Prompter newPrompter)
{
    prompter = std::move(newPrompter);
}

bool WidgetClusterViewer::do_sanity_test_dont_use_non_empty_target_folder()
{
    const QString path = lineEditClusterTargetPath->text();
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable()) {
        throw std::runtime_error(
            QStringLiteral("Cannot list the target folder %1").arg(path).toStdString());
    }
    if (QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        return false;
    }
    return !prompter.ask(
        this, QStringLiteral("The target folder is not empty. Do you want to continue? "));
}

QList<QWidget *> WidgetClusterViewer::optionWidgets() const
{
    return {lineEditClusterSourcePath,
            pushButtonChooseClusterSource,
            lineEditClusterTargetPath,
            pushButtonChooseClusterTarget,
            checkBoxAdjectives,
            checkBoxAdpositions,
            checkBoxConjunctions,
            checkBoxNouns,
            checkBoxPronouns,
            checkBoxAderbs,
            checkBoxVerbs,
            spinBoxF,
            spinBoxMinF,
            comboBoxWeighting,
            checkBoxAutoClusterSize,
            spinBoxMaxK};
}

void WidgetClusterViewer::set_options_enabled(bool enabled)
{
    for (QWidget *widget : optionWidgets()) {
        widget->setEnabled(enabled);
    }
    spinBoxK->setEnabled(enabled && !checkBoxAutoClusterSize->isChecked());
}

void WidgetClusterViewer::start_work_thread(bool create_output)
{
    const QString source = lineEditClusterSourcePath->text();
    const QString target = lineEditClusterTargetPath->text();
    if (source.isEmpty()) {
        warn(QStringLiteral("The source folder is empty. "));
        return;
    }
    if (create_output) {
        if (target.isEmpty()) {
            warn(QStringLiteral("The target folder is empty. "));
            return;
        }
        if (!QFileInfo::exists(target)) {
            // A folder still to be made is offered, not refused.
            if (!prompter.ask(this, QStringLiteral("The target folder %1 does not exist. Create "
                                                   "it? ")
                                        .arg(QDir::toNativeSeparators(target)))) {
                return;
            }
            if (!QDir().mkpath(target)) {
                warn(QStringLiteral("The target folder %1 cannot be created. ")
                         .arg(QDir::toNativeSeparators(target)));
                return;
            }
        }
        if (ClusterOutput::target_inside_source(source, target)) {
            warn(QStringLiteral("The target folder must not lie inside the source folder. "));
            return;
        }
        if (do_sanity_test_dont_use_non_empty_target_folder()) {
            return;
        }
    }
    // The engine loads the tagger here, in the GUI thread; a missing model
    // leaves the tab as it was.
    ClusterFiles::Settings settings;
    settings.source_folder_path = source;
    settings.sent_paths = sent_paths;
    settings.origins = sent_paths ? sent_origins : std::nullopt;
    settings.vocabulary = vocabulary;
    settings.target_folder_path = target;
    settings.parts_of_speech = PartsOfSpeech()
                                   .set(CoarseTag::Adj, checkBoxAdjectives->isChecked())
                                   .set(CoarseTag::Adp, checkBoxAdpositions->isChecked())
                                   .set(CoarseTag::Conj, checkBoxConjunctions->isChecked())
                                   .set(CoarseTag::Noun, checkBoxNouns->isChecked())
                                   .set(CoarseTag::Pron, checkBoxPronouns->isChecked())
                                   .set(CoarseTag::Adv, checkBoxAderbs->isChecked())
                                   .set(CoarseTag::Verb, checkBoxVerbs->isChecked());
    settings.no_of_clusters = spinBoxK->value();
    settings.auto_custer_size = checkBoxAutoClusterSize->isChecked();
    settings.no_of_features = spinBoxF->value();
    settings.min_freq = spinBoxMinF->value();
    if (spinBoxMaxK->value() > spinBoxMaxK->minimum()) {
        settings.max_k = spinBoxMaxK->value();
    }
    settings.weighting =
        weightingNamed(comboBoxWeighting->currentData().toString()).value_or(Weighting::Counts);
    settings.create_output = create_output;
    settings.tagger_folder = taggerFolder;
    const QString settingsKey = clusteringSettings(settings);
    if (create_output && previewSeed && previewSeed->settings == settingsKey) {
        settings.seed = previewSeed->seed;
    }
    auto engine = std::make_unique<ClusterFiles>(std::move(settings));

    reset_interface();
    pushButtonPreview->setEnabled(false);
    pushButtonStart->setEnabled(false);
    pushButtonStop->setEnabled(true);
    pushButtonStop->setFocus();
    set_options_enabled(false);

    // The previous run's thread has finished: the start buttons were disabled until then.
    job.reset();
    if (engineSetup) {
        engineSetup(*engine);
    }
    // signal_error and signal_failed end the thread once their warning is read.
    job = std::make_unique<EngineRun<ClusterFiles>>(std::move(engine));
    ClusterFiles *run = &job->engine();
    const auto to = [this, run](auto signal, auto slot) {
        connect(run, signal, this, ExceptionHandler::guarded(slot));
    };
    runFolder.reset();
    skippedFiles.clear();
    warnings.clear();
    searchSoFar.reset();
    stopPressed = false;
    resultShown = false;
    runFailed = false;
    writingTo = create_output ? target : QString();
    to(&ClusterFiles::signal_sentence_folder,
       [this](const SentenceFolderHold &folder) { runFolder = folder; });
    to(&ClusterFiles::signal_skipped_files,
       [this](const QStringList &files) { skippedFiles = files; });
    to(&ClusterFiles::signal_sent_paths,
       [this](const QStringList &paths) { add_sent_paths(paths); });
    to(&ClusterFiles::signal_vocabulary,
       [this](const WordCounter &words) { add_vocabulary(words); });
    to(&ClusterFiles::signal_sentence_origins,
       [this](const SentenceOrigins &origins) { sent_origins = origins; });
    to(&ClusterFiles::signal_warning, [this](const QString &message) { warnings << message; });
    to(&ClusterFiles::signal_cluster_data,
       [this, settingsKey, create_output](const ClusterData &result) {
           if (!create_output) {
               previewSeed = PreviewSeed{settingsKey, result.kmeans.seed};
           }
           show_plt(result);
       });
    to(&ClusterFiles::signal_report,
       [this](const ReportSentences &rows, const QJsonObject &record) {
           show_report(rows, record);
       });
    to(&ClusterFiles::signal_processing_exact, [this](int done, int total) {
        progressBarClusters->setValue(total > 0 ? done / total : 0);
    });
    to(&ClusterFiles::signal_processing_unknown,
       [this](int minimum, int maximum) { progressBarClusters->setRange(minimum, maximum); });
    to(&ClusterFiles::signal_cluster_size, [this](int k) { spinBoxK->setValue(k); });
    to(&ClusterFiles::signal_error, [this](const QString &reason) { report_error(reason); });
    to(&ClusterFiles::signal_failed, [this](const QString &message) { report_failure(message); });
    to(&ClusterFiles::signal_search_progress, [this](int k, int max_k, int best_k, double best) {
        show_search_progress(k, max_k, best_k, best);
    });
    connect(job->thread(), &QThread::finished, this,
            ExceptionHandler::guarded([this] { finished_work_thread(); }));
    job->start();
}

void WidgetClusterViewer::stop_work_thread()
{
    if (job) {
        stopPressed = true;
        job->engine().stop_running();
    }
}

void WidgetClusterViewer::finished_work_thread()
{
    pushButtonPreview->setEnabled(true);
    pushButtonStart->setEnabled(true);
    pushButtonStop->setEnabled(false);
    set_options_enabled(true);
    runFolder.reset();
    keep_stopped_search();
    show_skipped_files();
    show_warnings();
    confirm_written_output();
}

void WidgetClusterViewer::confirm_written_output()
{
    if (writingTo.isEmpty() || !resultShown || runFailed || stopPressed) {
        return;
    }
    prompter.inform(this, QStringLiteral("Create Clusters"),
                    QStringLiteral("Wrote %1 cluster folders with %2 sentences and the report to "
                                   "%3.")
                        .arg(NumberText::grouped(shownClusters),
                             NumberText::grouped(shownSentences), writingTo));
}

void WidgetClusterViewer::keep_stopped_search()
{
    // A search stopped on the way keeps its best k for the next Preview.
    if (!stopPressed || resultShown || !searchSoFar) {
        return;
    }
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
    if (searchSoFar->best_k <= 0) {
        labelSearchProgress->setText(
            QStringLiteral("Search stopped at k = %1 before any k scored.").arg(searchSoFar->k));
        return;
    }
    if (checkBoxAutoClusterSize->isChecked()) {
        checkBoxAutoClusterSize->click();
    }
    spinBoxK->setValue(searchSoFar->best_k);
    labelSearchProgress->setText(
        QStringLiteral("Search stopped at k = %1: best k = %2 (%3). Press Preview to cluster "
                       "with it.")
            .arg(searchSoFar->k)
            .arg(searchSoFar->best_k)
            .arg(searchSoFar->best_score, 0, 'f', 3));
}

void WidgetClusterViewer::show_warnings()
{
    if (!warnings.isEmpty()) {
        const QStringList shown = warnings;
        warnings.clear();
        prompter.warn(this, shown.join(QStringLiteral("\n\n")));
    }
}

void WidgetClusterViewer::discard_sentence_folders()
{
    for (const SentenceFolderHold &folder : {runFolder, cacheFolder, plottedFolder}) {
        if (folder) {
            QDir(folder->path()).removeRecursively();
        }
    }
}

void WidgetClusterViewer::show_skipped_files()
{
    if (skippedFiles.isEmpty()) {
        return;
    }
    constexpr int kShown = 20;
    QStringList lines = skippedFiles.mid(0, kShown);
    if (skippedFiles.size() > kShown) {
        lines << QStringLiteral("... and %1 more").arg(skippedFiles.size() - kShown);
    }
    const QString text =
        skippedFiles.size() == 1
            ? QStringLiteral("1 source file was skipped: ")
            : QStringLiteral("%1 source files were skipped: ").arg(skippedFiles.size());
    skippedFiles.clear();
    prompter.warn(this, text, lines.join(QLatin1Char('\n')));
}

void WidgetClusterViewer::reset_interface()
{
    shownResult.reset();
    shownRows.clear();
    findableTexts.clear();
    shownRun = QJsonObject();
    found.clear();
    foundAt = -1;
    labelFindCount->clear();
    clusterTable->clear_clusters();
    searchEstimate.reset();
    plotted_paths.clear();
    plottedFolder.reset();
    canvas->clear_plot();
    canvas->replot();
    progressBarClusters->setValue(0);
    labelSearchProgress->clear();
}

void WidgetClusterViewer::add_sent_paths(const QStringList &values)
{
    sent_paths = values;
    cacheFolder = runFolder;
}

void WidgetClusterViewer::add_vocabulary(const WordCounter &values)
{
    vocabulary = values;
}

void WidgetClusterViewer::report_error(const QString &reason)
{
    runFailed = true;
    warn(reason.isEmpty()
             ? QStringLiteral("The current settings could not produce clusters. Try increasing "
                              "the max features or decreasing the min frequency. ")
             : QStringLiteral("The current settings could not produce clusters: %1. ").arg(reason));
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
}

void WidgetClusterViewer::report_failure(const QString &message)
{
    runFailed = true;
    QString reason = message.trimmed();
    if (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    warn(QStringLiteral("The clustering ended with an error: %1. ").arg(reason));
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
}

void WidgetClusterViewer::show_plt(const ClusterData &result)
{
    resultShown = true;
    shownSentences = static_cast<int>(result.kmeans.labels.size());
    spinBoxK->setMaximum(std::max({1, shownSentences - 1, spinBoxK->value()}));
    shownClusters = static_cast<int>(
        std::count_if(result.clusters.begin(), result.clusters.end(),
                      [](const ClusterData::Cluster &cluster) { return cluster.size > 0; }));
    canvas->show_clusters(result.kmeans.labels, result.data2D, result.centers2D);
    clusterTable->show_clusters(result.clusters);
    shownResult = result;
    if (!result.search.empty()) {
        searchCurve->show_curve(result.search, static_cast<int>(result.centers2D.rows()));
        searchCurve->show();
    } else if (searchCurve->isVisible()) {
        // The curve of these sentences stays for the next pick; it rings the
        // k now shown, which is not its best.
        searchCurve->mark_shown(static_cast<int>(result.centers2D.rows()));
    }
    plotted_paths = sent_paths.value_or(QStringList());
    plottedFolder = cacheFolder;
    // Counts as English text has them: "3,592 sentences, 2,104 words".
    const QString counts =
        QStringLiteral("%1 sentences, %2 words")
            .arg(NumberText::grouped(static_cast<qint64>(result.kmeans.labels.size())),
                 NumberText::grouped(static_cast<qint64>(result.kmeans.centers.cols())));
    if (result.silhouette) {
        labelSearchProgress->setText(QStringLiteral("k = %1 (silhouette %2), %3")
                                         .arg(result.centers2D.rows())
                                         .arg(*result.silhouette, 0, 'f', 3)
                                         .arg(counts));
    } else if (result.centers2D.rows() == 1) {
        labelSearchProgress->setText(
            QStringLiteral("One cluster: with k = 1 every sentence is in it. %1").arg(counts));
    } else {
        labelSearchProgress->setText(counts);
    }
}

void WidgetClusterViewer::show_search_progress(int k, int largest_k, int best_k, double best_score)
{
    if (!searchEstimate) {
        searchEstimate.emplace(2, largest_k);
    }
    searchEstimate->reached(k, SearchEstimate::Clock::now());
    searchSoFar = SearchSoFar{k, best_k, best_score};
    QString text = QStringLiteral("k %1 of %2").arg(k).arg(largest_k);
    if (best_k > 0) {
        text += QStringLiteral(", best so far k = %1 (%2)").arg(best_k).arg(best_score, 0, 'f', 3);
    }
    if (const std::optional<std::chrono::seconds> left = searchEstimate->left()) {
        text += QStringLiteral(", about %1 left").arg(SearchEstimate::duration(*left));
    }
    labelSearchProgress->setText(text);
}

void WidgetClusterViewer::preview_k(int k)
{
    if (!pushButtonPreview->isEnabled()) {
        return; // a run is at work
    }
    if (checkBoxAutoClusterSize->isChecked()) {
        checkBoxAutoClusterSize->click();
    }
    spinBoxK->setValue(k);
    start_work_thread(false);
}

void WidgetClusterViewer::canvas_onclick(const QList<int> &sentences)
{
    if (sentences.isEmpty() || sentences.first() >= plotted_paths.size()) {
        return;
    }
    const QString path = plotted_paths.at(sentences.first());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    const QString text = QString::fromUtf8(file.readAll());
    // A box of its own, not one of the tab's.
    showSentence(nullptr, sentence_content(sentences.first(), path, text,
                                           static_cast<int>(sentences.size())));
}

SentenceBox::Content WidgetClusterViewer::sentence_content(int sentence, const QString &path,
                                                           const QString &text, int together) const
{
    SentenceBox::Content content;
    content.title = QStringLiteral("File: %1").arg(QFileInfo(path).fileName());
    content.text = text;
    if (together > 1) {
        content.more = QStringLiteral("%1 sentences lie on this point; this is the first of them.")
                           .arg(together);
    }
    QStringList origin;
    if (const int label = canvas->cluster_of(sentence); label >= 0) {
        origin << QStringLiteral("Cluster %1").arg(label + 1);
    }
    if (sentence >= 0 && static_cast<size_t>(sentence) < shownRows.size()) {
        const ClusterReport::Sentence &row = shownRows[static_cast<size_t>(sentence)];
        if (!row.source.isEmpty()) {
            // The place in characters only: the title's file name counts
            // sentences from 0, and people count them from 1.
            origin << QStringLiteral("%1, characters %2 to %3")
                          .arg(row.source)
                          .arg(row.place.offset + 1)
                          .arg(row.place.offset + row.place.length);
            const QString folder = shownRun.value(QStringLiteral("settings"))
                                       .toObject()
                                       .value(QStringLiteral("source_folder"))
                                       .toString();
            if (!folder.isEmpty()) {
                content.sourcePath = QDir(folder).filePath(row.source);
            }
        }
        if (!row.article.isEmpty() && !journalUrl.isEmpty()) {
            content.articleUrl =
                QUrl(journalUrl + QStringLiteral("/plosone/article?id=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(row.article, "/")));
            origin << QStringLiteral("article %1").arg(row.article);
        }
    }
    content.origin = origin.join(QStringLiteral(" \u00b7 "));
    return content;
}

void WidgetClusterViewer::show_report(const ReportSentences &sentences, const QJsonObject &run)
{
    shownRows = sentences;
    // Made once per result, not at every key typed into the find field.
    findableTexts.clear();
    findableTexts.reserve(static_cast<int>(sentences.size()));
    for (const ClusterReport::Sentence &row : sentences) {
        findableTexts << row.text.simplified();
    }
    shownRun = run;
    find_sentences(lineEditFind->text());
}

QString WidgetClusterViewer::hover_text(int sentence) const
{
    if (sentence < 0 || static_cast<size_t>(sentence) >= shownRows.size()) {
        return {};
    }
    const ClusterReport::Sentence &row = shownRows[static_cast<size_t>(sentence)];
    QString text = row.text.simplified();
    if (text.size() > kHoverCharacters) {
        text = text.left(kHoverCharacters).trimmed() + QChar(0x2026);
    }
    QStringList origin{QStringLiteral("Cluster %1").arg(canvas->cluster_of(sentence) + 1)};
    origin << (row.source.isEmpty() ? row.file : row.source);
    return text + QLatin1Char('\n') + origin.join(QStringLiteral(" \u00b7 "));
}

void WidgetClusterViewer::show_hover(int sentence, const QPoint &global)
{
    const QString text = hover_text(sentence);
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        // As rich text, so that the tooltip wraps the sentence.
        QToolTip::showText(
            global,
            QStringLiteral("<p>%1</p>")
                .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))),
            canvas);
    }
}

void WidgetClusterViewer::find_sentences(const QString &phrase)
{
    found.clear();
    foundAt = -1;
    const QString wanted = phrase.simplified();
    if (!wanted.isEmpty()) {
        for (int i = 0; i < findableTexts.size(); ++i) {
            if (findableTexts[i].contains(wanted, Qt::CaseInsensitive)) {
                found.push_back(i);
            }
        }
    }
    if (wanted.isEmpty() || shownRows.empty()) {
        labelFindCount->clear();
    } else {
        labelFindCount->setText(
            found.size() == 1 ? QStringLiteral("1 sentence")
                              : QStringLiteral("%1 sentences")
                                    .arg(NumberText::grouped(static_cast<qint64>(found.size()))));
    }
    refresh_highlight();
}

void WidgetClusterViewer::find_next()
{
    if (found.empty()) {
        return;
    }
    foundAt = (foundAt + 1) % static_cast<int>(found.size());
    const int sentence = found[static_cast<size_t>(foundAt)];
    labelFindCount->setText(QStringLiteral("%1 of %2 sentences")
                                .arg(NumberText::grouped(foundAt + 1),
                                     NumberText::grouped(static_cast<qint64>(found.size()))));
    canvas->mark_sentences(found, sentence);
    canvas->centre_on(sentence);
}

void WidgetClusterViewer::refresh_highlight()
{
    if (!found.empty()) {
        canvas->mark_sentences(found, foundAt >= 0 ? found[static_cast<size_t>(foundAt)] : -1);
        return;
    }
    canvas->mark_sentences({});
    canvas->highlight_clusters(clusterTable->selected_clusters());
}

void WidgetClusterViewer::export_report()
{
    if (!shownResult || shownRows.empty()) {
        warn(QStringLiteral("There is no result to export yet. Press Preview first. "));
        return;
    }
    const std::optional<QString> folder = chooseFolder(this, QStringLiteral("Export Report"),
                                                       lineEditClusterTargetPath->text().isEmpty()
                                                           ? QDir::homePath()
                                                           : lineEditClusterTargetPath->text());
    if (!folder || folder->isEmpty()) {
        return;
    }
    if (!QDir(*folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                               QDir::System) &&
        !prompter.ask(this, QStringLiteral("The folder %1 is not empty: the report files of an "
                                           "earlier run in it are replaced. Continue? ")
                                .arg(*folder))) {
        return;
    }
    const QStringList kept = ClusterReport::clear_earlier_run(*folder);
    ClusterReport(*shownResult, shownRows, shownRun).write(*folder, {});
    if (!kept.isEmpty()) {
        prompter.warn(this, kept.join(QStringLiteral("\n\n")));
    }
    prompter.inform(
        this, QStringLiteral("Export Report"),
        QStringLiteral("Wrote the report of %1 sentences in %2 clusters to %3.")
            .arg(NumberText::grouped(static_cast<qint64>(shownRows.size())),
                 NumberText::grouped(static_cast<qint64>(shownResult->kmeans.centers.rows())),
                 *folder));
}
