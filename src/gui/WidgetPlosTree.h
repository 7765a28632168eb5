// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlosConfig.h"
#include "TaxonomyClient.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The PLOS ONE subject categories, fetched from the journal site's taxonomy
// service: the top level at start, a category's sub-categories when it is
// clicked. Ticks give the subject paths a collection run searches.
//
// Besides the categories the tree holds "All" entries, one per opened level,
// which tick or untick their whole level. Fetches block the window (with a
// busy cursor) for at most the configured time limit.
class WidgetPlosTree : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosTree)

public:
    explicit WidgetPlosTree(const PlosConfig &config = PlosConfig(), QWidget *parent = nullptr);
    ~WidgetPlosTree() override;

    // Fetches the top level and adds it under the invisible root; throws when
    // the fetch fails.
    void populate_tree();
    // The same, for start-up and the Reload button: a failure is reported to
    // the failure hook and the pane says the categories could not be loaded,
    // offering to try again. Returns whether the top level arrived.
    bool try_populate_tree();

    // The top level and the sub-categories of the subject path `category`,
    // as the service lists them (with a busy cursor). Throws when the reply is
    // not a list of entries.
    std::vector<TaxonomyClient::Entry> get_taxonomy_plaintext() const;
    std::vector<TaxonomyClient::Entry> get_categories_plaintext(const QString &category) const;

    // Adds the entries of `values` under `parent`; entries already in the
    // tree are skipped.
    void add_children(QTreeWidgetItem *parent, const std::vector<TaxonomyClient::Entry> &values);
    // Spreads the tick state of a clicked All entry over its level.
    void set_checkbox_states(QTreeWidgetItem *item);
    // The active subject paths below `parent` (the invisible root when null)
    // and the number of articles they stand for.
    QPair<QStringList, int> get_active_children(QTreeWidgetItem *parent = nullptr) const;

    // Ticks the categories of `paths` ("/Earth sciences/Geology") and no
    // others, opening
    // the levels above each (a fetch per level not yet open). While the tree
    // has not loaded, the paths wait for it. Returns the paths the tree does
    // not hold.
    QStringList tick_paths(const QStringList &paths);

    static bool isAllEntry(const QTreeWidgetItem *item);
    static int articleCount(const QTreeWidgetItem *item);

    QTreeWidget *tree = nullptr;
    QLabel *labelSelected = nullptr;
    QLabel *labelLoadFailure = nullptr;
    QPushButton *pushButtonReload = nullptr;
    // Article count by subject path, and by key of every opened category's All entry.
    QMap<QString, int> generated_categories;

public slots:
    // A click on `item`: opens a category, spreads an All entry's tick and
    // updates the active count.
    void extend_tree(QTreeWidgetItem *item, int column = 0);

signals:
    void signal_active_paths(const QStringList &paths);
    void signal_active_count(int count);

private:
    // The child of `level` whose path is `path`; null when there is none.
    QTreeWidgetItem *childWithPath(QTreeWidgetItem *level, const QString &path) const;
    void announceActive();

    const TaxonomyClient taxonomy;
    QStringList waitingTicks; // to tick once the tree has loaded
    bool announcePending = false;
    std::optional<QPair<QStringList, int>> announced; // the choice last announced
};
