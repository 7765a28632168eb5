// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterForm.h"

#include "BoldLabel.h"
#include "ExceptionHandler.h"
#include "TopicRows.h"
#include "Weightings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The parts of speech the form offers, in the order shown: each with its
// box's label, the key it is remembered by and the box.
struct PartBox
{
    CoarseTag tag;
    const char *label;
    const char *key;
    // A pointer to member, so that one constant table serves every form. It leads to a box only
    // after layOut has created it; before that the member is null.
    QCheckBox *ClusterForm::*box;
};
// The table drives the layout, the settings, the locking and the choices, so a further part of
// speech needs a row here and a member in the form. The keys are names in the settings file:
// renaming one loses the tick remembered under the old name.
const PartBox kParts[] = {
    {CoarseTag::Adj, "Adjectives", "adjectives", &ClusterForm::checkBoxAdjectives},
    {CoarseTag::Adp, "Adpositions", "adpositions", &ClusterForm::checkBoxAdpositions},
    {CoarseTag::Conj, "Conjunctions", "conjunctions", &ClusterForm::checkBoxConjunctions},
    {CoarseTag::Noun, "Nouns", "nouns", &ClusterForm::checkBoxNouns},
    {CoarseTag::Pron, "Pronouns", "pronouns", &ClusterForm::checkBoxPronouns},
    {CoarseTag::Adv, "Adverbs", "adverbs", &ClusterForm::checkBoxAderbs},
    {CoarseTag::Verb, "Verbs", "verbs", &ClusterForm::checkBoxVerbs},
};
// Shares the settings group with the keys of the parts above, so it must differ from all of them.
constexpr char kAutoKey[] = "auto_k";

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

} // namespace

// The widgets must exist before anything is connected, so layOut comes first. The number boxes and
// the weighting list get their first values there, before their signals are connected, so building
// the form does not announce changes to them.
ClusterForm::ClusterForm(QWidget *parent) : QWidget(parent)
{
    layOut();
    // The form is the context of these connections, so they end with it.
    const auto wire = [this](auto *sender, auto signal, auto slot) {
        connect(sender, signal, this, ExceptionHandler::guarded(slot));
    };
    wire(pushButtonChooseClusterSource, &QPushButton::clicked, [this] { choose_source_folder(); });
    wire(pushButtonChooseClusterTarget, &QPushButton::clicked, [this] { choose_target_folder(); });
    wire(checkBoxAutoClusterSize, &QCheckBox::toggled, [this] { toggle_auto_cluster_size(); });
    // The limits apply to the words as counted, which stay: lowering the
    // minimum brings dropped words back without tagging anything again.
    connect(spinBoxF, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ClusterForm::signal_limits_changed);
    connect(spinBoxMinF, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ClusterForm::signal_limits_changed);
    connect(comboBoxWeighting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ClusterForm::signal_weighting_changed);
    // Connected after the signal above, so listeners hear of the new weighting before the
    // Dimensions box is shown or hidden. That does not matter to choices, which reads the box's
    // value whether or not it is visible.
    connect(comboBoxWeighting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { show_dims(); });
    // The number of dimensions is announced as a change of weighting: it alters how the counted
    // words are weighted, not which words are counted.
    connect(spinBoxDims, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ClusterForm::signal_weighting_changed);
    connect(lineEditClusterSourcePath, &QLineEdit::textChanged, this,
            &ClusterForm::signal_source_changed);
    // The Auto Detect box was ticked before its signal was connected, and the first weighting was
    // chosen the same way, so both dependent states are set by hand once.
    toggle_auto_cluster_size();
    show_dims();
}

// Shows the Dimensions label and box only if the chosen weighting has dimensions. A name that
// Weightings does not know gives null and hides them. The hidden box keeps its value for when it
// is shown again.
void ClusterForm::show_dims()
{
    const Weightings::Entry *chosen =
        Weightings::named(comboBoxWeighting->currentData().toString());
    const bool dimensions = chosen && chosen->dimensions;
    labelDims->setVisible(dimensions);
    spinBoxDims->setVisible(dimensions);
}

// Saving and restoring both walk this list, so a box added to it is remembered in both directions
// under the same key.
QList<QPair<QString, QCheckBox *>> ClusterForm::optionBoxes() const
{
    QList<QPair<QString, QCheckBox *>> boxes;
    for (const PartBox &part : kParts) {
        boxes.append({QLatin1String(part.key), this->*part.box});
    }
    boxes.append({QLatin1String(kAutoKey), checkBoxAutoClusterSize});
    return boxes;
}

// Writes every choice under the group "clustering". The keys must match those restore_settings
// reads, where the group is spelled out as a prefix because beginGroup cannot be called on
// constant settings.
void ClusterForm::save_settings(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("clustering"));
    settings.setValue(QStringLiteral("source"), lineEditClusterSourcePath->text());
    settings.setValue(QStringLiteral("target"), lineEditClusterTargetPath->text());
    for (const auto &[key, box] : optionBoxes()) {
        settings.setValue(key, box->isChecked());
    }
    settings.setValue(QStringLiteral("max_features"), spinBoxF->value());
    settings.setValue(QStringLiteral("min_freq"), spinBoxMinF->value());
    // The entry's name is stored, not its place in the list or its label, so the entries can be
    // reordered or relabelled without changing what a settings file means.
    settings.setValue(QStringLiteral("weighting"), comboBoxWeighting->currentData());
    settings.setValue(QStringLiteral("dims"), spinBoxDims->value());
    settings.setValue(QStringLiteral("k"), spinBoxK->value());
    settings.setValue(QStringLiteral("max_k"), spinBoxMaxK->value());
    settings.setValue(QStringLiteral("silhouette_sample"), silhouetteSample);
    settings.setValue(QStringLiteral("search_fit_sample"), searchFitSample);
    settings.setValue(QStringLiteral("stability_runs"), stabilityRuns);
    settings.setValue(QStringLiteral("include_fragments"), includeFragments);
    // Written only when set, so that having no bound of one's own is not mistaken for a bound of
    // 0, which is a valid value.
    if (noTopicBelow) {
        settings.setValue(QStringLiteral("no_topic_below"), *noTopicBelow);
    }
    settings.endGroup();
}

// Takes over each stored value that can be read and leaves the current one where a key is missing
// or unusable, so an empty settings file changes nothing. Values go in through the widgets, so a
// value that differs from the current one sends the same signals as a change by the user.
void ClusterForm::restore_settings(const QSettings &settings)
{
    const auto value = [&settings](const QString &key) {
        return settings.value(QStringLiteral("clustering/") + key);
    };
    const auto number = [&value](const QString &key, QSpinBox *box) {
        // The flag tells a missing or unreadable number from a stored 0, as toInt returns 0 for
        // all of them.
        bool ok = false;
        const int read = value(key).toInt(&ok);
        if (ok) {
            // For example, a stored min_freq of 250 becomes 100, the top of that box's range.
            box->setValue(read); // within the box's range, whatever the file says
        }
    };
    if (const QVariant source = value(QStringLiteral("source")); source.isValid()) {
        lineEditClusterSourcePath->setText(source.toString());
    }
    if (const QVariant target = value(QStringLiteral("target")); target.isValid()) {
        lineEditClusterTargetPath->setText(target.toString());
    }
    for (const auto &[key, box] : optionBoxes()) {
        if (const QVariant ticked = value(key); ticked.isValid()) {
            // For Auto Detect this also sends toggled, which locks or unlocks the k box to match
            // the restored tick.
            box->setChecked(ticked.toBool());
        }
    }
    number(QStringLiteral("max_features"), spinBoxF);
    number(QStringLiteral("min_freq"), spinBoxMinF);
    number(QStringLiteral("k"), spinBoxK);
    number(QStringLiteral("max_k"), spinBoxMaxK);
    number(QStringLiteral("dims"), spinBoxDims);
    // Settings the form has no box for, kept in the file as they were set.
    const auto whole = [&value](const QString &key, int &into) {
        // There is no box to hold these numbers in range, so negative ones are dropped here and
        // further bounds follow below. Zero is let through.
        bool ok = false;
        const int read = value(key).toInt(&ok);
        if (ok && read >= 0) {
            into = read;
        }
    };
    whole(QStringLiteral("silhouette_sample"), silhouetteSample);
    whole(QStringLiteral("search_fit_sample"), searchFitSample);
    whole(QStringLiteral("stability_runs"), stabilityRuns);
    // Within what a run can take: 2147483647 stability runs never end, a
    // sample of 3 scores nothing.
    stabilityRuns = std::min(stabilityRuns, ClusterChoices::kMostStabilityRuns);
    // Zero is left as it is; a positive sample below the least is raised to it rather than
    // dropped.
    if (silhouetteSample > 0) {
        silhouetteSample = std::max(silhouetteSample, ClusterChoices::kLeastSilhouetteSample);
    }
    if (searchFitSample > 0) {
        searchFitSample = std::max(searchFitSample, ClusterChoices::kLeastSilhouetteSample);
    }
    if (const QVariant fragments = value(QStringLiteral("include_fragments"));
        fragments.isValid()) {
        includeFragments = fragments.toBool();
    }
    // A bound from 0 (none set aside) to 1; anything else is not one.
    bool ok = false;
    // A missing key clears the flag, and a NaN fails both comparisons, so either leaves the bound
    // as it was.
    if (const double below = value(QStringLiteral("no_topic_below")).toDouble(&ok);
        ok && below >= 0 && below <= 1) {
        noTopicBelow = below;
    }
    // A name that is not among the entries is not found, and the current weighting stays.
    if (const int index = comboBoxWeighting->findData(value(QStringLiteral("weighting")));
        index >= 0) {
        comboBoxWeighting->setCurrentIndex(index);
    }
}

// Creates every widget of the form and fills the public pointers, so it must run once, before
// anything else uses them. Each widget has the form as parent and is deleted with it; the row
// layouts pass to the outer layout as they are added.
void ClusterForm::layOut()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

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
    // Ticks the box before connecting it, so that creating seven ticked boxes does not announce
    // seven changes of the counted words.
    const auto box = [this, features](const QString &text) {
        auto *check = new QCheckBox(text, this);
        check->setChecked(true);
        features->addWidget(check);
        connect(check, &QCheckBox::stateChanged, this, &ClusterForm::signal_words_changed);
        return check;
    };
    for (const PartBox &part : kParts) {
        // Stores the new box in the member the table names, which makes it reachable through both
        // the table and the form's own pointer.
        this->*part.box = box(QLatin1String(part.label));
    }
    features->addStretch();
    layout->addLayout(features);

    // Row 3: the vocabulary's limits and weighting.
    auto *limits = row();
    // The special text replaces the number at the box's lowest value, so -1 reads as "no limit".
    // choices passes that -1 on unchanged.
    spinBoxF = spinBox(-1, 999999, -1, this);
    spinBoxF->setSpecialValueText(QStringLiteral("no limit"));
    spinBoxMinF = spinBox(1, 100, 1, this);
    limits->addWidget(boldLabel(QStringLiteral("Max Features"), this));
    limits->addWidget(spinBoxF);
    limits->addWidget(boldLabel(QStringLiteral("Min Freq (per feature)"), this));
    limits->addWidget(spinBoxMinF);
    comboBoxWeighting = new QComboBox(this);
    QStringList tips;
    for (const Weightings::Entry &entry : Weightings::all()) {
        // The label is what the user sees; the name goes along as item data, and it is what the
        // settings and the lookups in Weightings use.
        comboBoxWeighting->addItem(QString::fromUtf8(entry.label), QLatin1String(entry.name));
        // Looks at the first character to pass over empty tips, which would leave blank lines in
        // the joined text. The pointer itself must not be null.
        if (*entry.tooltip) {
            tips << QString::fromUtf8(entry.tooltip);
        }
    }
    comboBoxWeighting->setToolTip(tips.join(QLatin1Char('\n')));
    limits->addWidget(boldLabel(QStringLiteral("Weighting"), this));
    limits->addWidget(comboBoxWeighting);
    spinBoxDims = spinBox(2, 1000, ClusterChoices::kDefaultDims, this);
    spinBoxDims->setToolTip(
        QStringLiteral("The directions of the topic space: more keep finer distinctions, fewer "
                       "join related words more boldly."));
    labelDims = boldLabel(QStringLiteral("Dimensions"), this);
    limits->addWidget(labelDims);
    limits->addWidget(spinBoxDims);
    limits->addStretch();
    layout->addLayout(limits);

    // Row 4: the number of clusters, given or searched for.
    auto *kRow = row();
    // Any k up to one less than the sentences: until a run has counted them,
    // any k at all.
    spinBoxK = spinBox(1, kUncountedMaxK, 2, this);
    // On from the start, so the k box begins locked and k is searched for.
    checkBoxAutoClusterSize = new QCheckBox(this);
    checkBoxAutoClusterSize->setChecked(true);
    kRow->addWidget(boldLabel(QStringLiteral("Clusters"), this));
    kRow->addWidget(spinBoxK);
    kRow->addWidget(new QLabel(QStringLiteral("Auto Detect"), this));
    kRow->addWidget(checkBoxAutoClusterSize);
    // The largest k the search tries; its lowest value means no bound.
    spinBoxMaxK = spinBox(1, 999999, 1, this);
    // As 1 stands for no limit, the smallest bound that can be set is 2.
    spinBoxMaxK->setSpecialValueText(QStringLiteral("no limit"));
    spinBoxMaxK->setToolTip(
        QStringLiteral("The largest number of clusters Auto Detect tries; with Topics and no "
                       "limit, %1.")
            .arg(TopicRows::kLargestK));
    kRow->addWidget(boldLabel(QStringLiteral("Max k"), this));
    kRow->addWidget(spinBoxMaxK);
    kRow->addStretch();
    layout->addLayout(kRow);
}

void ClusterForm::toggle_auto_cluster_size()
{
    // The k box keeps its number while locked, so unticking Auto Detect brings back the k set
    // before.
    spinBoxK->setEnabled(!checkBoxAutoClusterSize->isChecked());
}

void ClusterForm::choose_source_folder()
{
    // The chooser is called without a test, so setFolderChooser must have supplied one before the
    // button is used. If it returns no folder, the line stays as it was.
    if (const std::optional<QString> folder =
            chooseFolder(this, QStringLiteral("Choose Source Folder"), QDir::homePath())) {
        lineEditClusterSourcePath->setText(*folder);
        // Setting the text leaves the cursor at its end, which scrolls a long path to its last
        // part; moving it to the front shows the beginning.
        lineEditClusterSourcePath->setCursorPosition(0);
    }
}

void ClusterForm::choose_target_folder()
{
    if (const std::optional<QString> folder =
            chooseFolder(this, QStringLiteral("Choose Target Folder"), QDir::homePath())) {
        lineEditClusterTargetPath->setText(*folder);
        lineEditClusterTargetPath->setCursorPosition(0);
    }
}

// The widgets locked and unlocked as one. The k box is left out because its state also depends on
// Auto Detect; set_enabled handles it separately.
QList<QWidget *> ClusterForm::optionWidgets() const
{
    QList<QWidget *> widgets{lineEditClusterSourcePath, pushButtonChooseClusterSource,
                             lineEditClusterTargetPath, pushButtonChooseClusterTarget};
    for (const PartBox &part : kParts) {
        widgets << this->*part.box;
    }
    return widgets << QList<QWidget *>{
               spinBoxF,   spinBoxMinF, comboBoxWeighting, spinBoxDims, checkBoxAutoClusterSize,
               spinBoxMaxK};
}

void ClusterForm::set_enabled(bool enabled)
{
    for (QWidget *widget : optionWidgets()) {
        widget->setEnabled(enabled);
    }
    // Unlocking the form must not unlock k while it is searched for, so the tick has its say here
    // as in toggle_auto_cluster_size.
    spinBoxK->setEnabled(enabled && !checkBoxAutoClusterSize->isChecked());
}

// Copies the state of the form into a value of its own, so later edits in the form do not reach a
// run that was given these choices. The paths are taken as typed, with no check that the folders
// exist.
ClusterChoices ClusterForm::choices(bool create_output) const
{
    ClusterChoices choices;
    choices.source_folder_path = lineEditClusterSourcePath->text();
    choices.target_folder_path = lineEditClusterTargetPath->text();
    PartsOfSpeech parts;
    for (const PartBox &part : kParts) {
        parts.set(part.tag, (this->*part.box)->isChecked());
    }
    choices.parts_of_speech = parts;
    // The number is passed on even when Auto Detect is ticked, so it has to be read together with
    // the flag on the next line.
    choices.no_of_clusters = spinBoxK->value();
    choices.auto_custer_size = checkBoxAutoClusterSize->isChecked();
    choices.no_of_features = spinBoxF->value();
    choices.min_freq = spinBoxMinF->value();
    // At its minimum the box means no limit, and max_k keeps its default: a value of 1 leaves it
    // alone, a value of 12 sets it to 12.
    if (spinBoxMaxK->value() > spinBoxMaxK->minimum()) {
        choices.max_k = spinBoxMaxK->value();
    }
    const Weightings::Entry *chosen =
        Weightings::named(comboBoxWeighting->currentData().toString());
    // A name Weightings does not know falls back to its default entry, so the choices hold a
    // weighting in any case.
    choices.weighting = (chosen ? *chosen : Weightings::fallback()).weighting;
    choices.dims = spinBoxDims->value();
    choices.silhouette_sample = silhouetteSample;
    choices.search_fit_sample = searchFitSample;
    choices.stability_runs = stabilityRuns;
    choices.include_fragments = includeFragments;
    // Left empty when no bound was set, which hands the decision to the weighting.
    choices.no_topic_below = noTopicBelow;
    choices.create_output = create_output;
    return choices;
}
