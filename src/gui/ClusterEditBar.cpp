// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterEditBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// Builds a row of three tool buttons and a text line, and turns clicks into signals; the clusters
// themselves are changed elsewhere. The buttons start disabled and stay so until set_state is told
// what is selected, what can be undone and what is under way. The text line is shared: set_state
// and say each replace what the other wrote.
QToolButton *tool(QWidget *parent, const char *icon, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setEnabled(false);
    return button;
}

} // namespace

ClusterEditBar::ClusterEditBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buttonMerge = tool(this, ":/icons/arrow_join.png", QStringLiteral("Merge"));
    buttonSplit = tool(this, ":/icons/arrow_divide.png", QStringLiteral("Split"));
    buttonUndo = tool(this, ":/icons/arrow_undo.png", QStringLiteral("Undo"));
    // The button does not take ownership of its menu, so the menu gets the button as parent and is
    // deleted with it.
    auto *parts = new QMenu(buttonSplit);
    for (int count = 2; count <= kMostParts; ++count) {
        // The count is captured by value: the action runs long after the loop has ended.
        parts->addAction(QStringLiteral("In %1 Parts").arg(count), this,
                         [this, count] { emit signal_split(count); });
    }
    parts->addSeparator();
    parts->addAction(QStringLiteral("As the Silhouette Search Finds"), this,
                     [this] { emit signal_split(0); });
    buttonSplit->setMenu(parts);
    // A press opens the menu at once, which is why Split has no clicked connection below: its
    // signal comes from the menu's actions.
    buttonSplit->setPopupMode(QToolButton::InstantPopup);
    labelState = new QLabel(this);
    labelState->setWordWrap(true);
    layout->addWidget(buttonMerge);
    layout->addWidget(buttonSplit);
    layout->addWidget(buttonUndo);
    layout->addWidget(labelState, 1);
    connect(buttonMerge, &QToolButton::clicked, this, &ClusterEditBar::signal_merge);
    connect(buttonUndo, &QToolButton::clicked, this, &ClusterEditBar::signal_undo);
}

void ClusterEditBar::set_state(int selected, bool reshapable, const QString &undo,
                               const QString &busy)
{
    const bool idle = busy.isEmpty();
    // With one cluster selected only Split can be used, with two or more only Merge. Undo does not
    // depend on the selection or on the word counts.
    buttonMerge->setEnabled(idle && reshapable && selected >= 2);
    buttonSplit->setEnabled(idle && reshapable && selected == 1);
    buttonUndo->setEnabled(idle && !undo.isEmpty());
    const QString needs = reshapable
                              ? QString()
                              : QStringLiteral(" Merging and splitting need the word counts of "
                                               "the clustering: press Preview to make them.");
    buttonMerge->setToolTip(QStringLiteral("Merges the selected clusters into one.") + needs);
    buttonSplit->setToolTip(
        QStringLiteral("Splits the selected cluster by a k-means of its own sentences.") + needs);
    buttonUndo->setToolTip(undo.isEmpty() ? QStringLiteral("Nothing to undo.")
                                          : QStringLiteral("Undoes %1 (Ctrl+Z).").arg(undo));
    // Also wipes a line left by say, since an idle state passes an empty text.
    labelState->setText(busy);
}

void ClusterEditBar::say(const QString &line)
{
    labelState->setText(line);
}
