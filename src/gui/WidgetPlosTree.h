// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlosConfig.h"
#include "TaxonomyClient.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class BackgroundCall;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The PLOS ONE subject categories, fetched from the journal site's taxonomy
// service: the top level at start, a category's sub-categories when it is
// clicked. Ticks give the subject paths a collection run searches.
//
// Besides the categories the tree holds "All" entries, one per opened level,
// which tick or untick their whole level. Fetches run on threads of their
// own: the window never waits for the service. While one is under way the
// category shows an hourglass, the pane says what is loading and offers Stop.
class WidgetPlosTree : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosTree)

public:
    explicit WidgetPlosTree(const PlosConfig &config = PlosConfig(), QWidget *parent = nullptr);
    ~WidgetPlosTree() override;

    // Starts fetching the top level (at start-up and on Reload); it is added
    // under the invisible root when it arrives. A failure is said in the pane,
    // which offers to try again; signal_top_level_loaded tells either way.
    void load_top_level();
    // Starts fetching the sub-categories of `item`, unless they are on
    // their way; they are added when they arrive.
    void open_category(QTreeWidgetItem *item);
    // Whether a fetch is under way.
    bool loading() const;

    // Adds the entries of `values` under `parent`; entries already in the
    // tree are skipped.
    void add_children(QTreeWidgetItem *parent, const std::vector<TaxonomyClient::Entry> &values);
    // Spreads the tick state of a clicked All entry over its level.
    void set_checkbox_states(QTreeWidgetItem *item);
    // The active subject paths below `parent` (the invisible root when null)
    // and the number of articles they stand for.
    QPair<QStringList, int> get_active_children(QTreeWidgetItem *parent = nullptr) const;

    // Ticks the categories of `paths` ("/Earth sciences/Geology") and no
    // others, once the levels above each are open (a fetch per level not yet
    // open); while the top level has not arrived, the paths wait for it.
    // `done` is then told the paths the tree does not hold. A newer call
    // replaces one still waiting.
    void tick_paths(const QStringList &paths,
                    std::function<void(const QStringList &missing)> done = {});

    static bool isAllEntry(const QTreeWidgetItem *item);
    static int articleCount(const QTreeWidgetItem *item);

    QTreeWidget *tree = nullptr;
    QLabel *labelSelected = nullptr;
    QLabel *labelLoadFailure = nullptr;
    QPushButton *pushButtonReload = nullptr;
    QLabel *labelLoading = nullptr;
    QPushButton *pushButtonStopLoading = nullptr;
    // Article count by subject path, and by key of every opened category's All entry.
    QMap<QString, int> generated_categories;

public slots:
    // A click on `item`: opens a category, spreads an All entry's tick and
    // updates the active count.
    void extend_tree(QTreeWidgetItem *item, int column = 0);

signals:
    void signal_active_paths(const QStringList &paths);
    void signal_active_count(int count);
    void signal_top_level_loaded(bool loaded);
    // A category's level arrived, or could not be fetched.
    void signal_level_loaded(const QString &path, bool loaded);

private:
    struct WaitingTicks
    {
        QStringList paths;
        std::function<void(const QStringList &)> done;
        QStringList unopened; // levels that could not be fetched meanwhile
    };

    // The child of `level` whose path is `path`; null when there is none.
    QTreeWidgetItem *childWithPath(QTreeWidgetItem *level, const QString &path) const;
    // The item of a subject path; null when the tree does not hold it.
    QTreeWidgetItem *itemWithPath(const QString &path) const;
    void announceActive();
    // Starts a fetch of the level below `path` ("" for the top level).
    void fetch(const QString &path);
    void levelArrived(const QString &path, const std::vector<TaxonomyClient::Entry> &entries);
    void levelFailed(const QString &path, const std::exception_ptr &failure);
    // The pane's line about the fetches under way.
    void showLoading();
    // Opens what the waiting ticks need, or ticks them when all is open.
    void continueTicking();

    const PlosConfig config;
    // The fetches under way, by subject path ("" for the top level).
    std::map<QString, std::unique_ptr<BackgroundCall>> fetches;
    std::optional<WaitingTicks> waitingTicks;
    std::optional<QString> failedLevel; // the category whose failure the pane tells of
    bool announcePending = false;
    std::optional<QPair<QStringList, int>> announced; // the choice last announced
};
