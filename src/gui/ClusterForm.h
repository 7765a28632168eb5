// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterSession.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;

// The choices of the clustering tab: the two folders, the parts of speech
// whose words are counted, the vocabulary's limits and weighting, and k
// (given, or searched for up to Max k). Remembered between launches.
class ClusterForm : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterForm)

public:
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *, const QString &, const QString &)>;

    // The k box's bound until a run has counted the sentences.
    static constexpr int kUncountedMaxK = 999999;

    explicit ClusterForm(QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser) { chooseFolder = std::move(chooser); }

    void save_settings(QSettings &settings) const;
    void restore_settings(const QSettings &settings);

    // The choices for a Preview, or for Create Clusters.
    ClusterChoices choices(bool create_output) const;
    // Locks or unlocks every choice (k only when it is not searched for).
    void set_enabled(bool enabled);

    void toggle_auto_cluster_size();
    void choose_source_folder();
    void choose_target_folder();

    QLineEdit *lineEditClusterSourcePath = nullptr;
    QPushButton *pushButtonChooseClusterSource = nullptr;
    QLineEdit *lineEditClusterTargetPath = nullptr;
    QPushButton *pushButtonChooseClusterTarget = nullptr;
    QCheckBox *checkBoxAdjectives = nullptr;
    QCheckBox *checkBoxAdpositions = nullptr;
    QCheckBox *checkBoxConjunctions = nullptr;
    QCheckBox *checkBoxNouns = nullptr;
    QCheckBox *checkBoxPronouns = nullptr;
    QCheckBox *checkBoxAderbs = nullptr;
    QCheckBox *checkBoxVerbs = nullptr;
    QSpinBox *spinBoxF = nullptr;
    QSpinBox *spinBoxMinF = nullptr;
    QComboBox *comboBoxWeighting = nullptr;
    QSpinBox *spinBoxDims = nullptr; // shown with Topics only
    QSpinBox *spinBoxK = nullptr;
    QSpinBox *spinBoxMaxK = nullptr;
    QCheckBox *checkBoxAutoClusterSize = nullptr;
    // Above this many sentences the search scores a sample, and its k-means
    // cluster a sample: settings of the file alone, kept as read.
    int silhouetteSample = ClusterChoices::kDefaultSilhouetteSample;
    int searchFitSample = ClusterChoices::kDefaultSearchFitSample;
    int stabilityRuns = ClusterChoices::kDefaultStabilityRuns;
    bool includeFragments = false;
    // The cosine bound of the sentences of no topic (none: the weighting's).
    std::optional<double> noTopicBelow;

signals:
    // The source folder's line changed.
    void signal_source_changed();
    // Another choice of the words counted: the parts of speech.
    void signal_words_changed();
    // Max Features or Min Freq changed: the same counted words, other limits.
    void signal_limits_changed();
    void signal_weighting_changed();

private:
    void layOut();
    void show_dims();
    QLabel *labelDims = nullptr;
    QList<QWidget *> optionWidgets() const;
    // The remembered check boxes, each with its key in the settings file.
    QList<QPair<QString, QCheckBox *>> optionBoxes() const;

    FolderChooser chooseFolder;
};
