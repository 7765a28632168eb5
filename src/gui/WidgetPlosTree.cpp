// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosTree.h"

#include "BackgroundCall.h"
#include "BoldLabel.h"
#include "ExceptionHandler.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace {

// Shows subject categories as a tree of check boxes, fetched one level at a time, and reports
// which paths are ticked and how many articles they hold. A click, load_top_level() or
// tick_paths() leads to fetch(), which works in the background and ends in levelArrived() or
// levelFailed(); both then call continueTicking(), so that ticks waiting for deeper levels can go
// on. `fetches` holds one call per path under way, the empty path standing for the top level.
// announceActive() reads the ticks from the tree and emits its signals only when the result has
// changed.
constexpr int kPathColumn = 1;
const QString kTopLevelAll = QStringLiteral("All");
// Two kinds of All entry exist: the top level's has the bare path "All", while an opened category
// "/A" gets one with the path "/A_all".
const QString kAllSuffix = QStringLiteral("_all");

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// isAllEntry() and articleCount() read this text back, so a change of its form, as in "Genetics
// (120)", has to be made in their patterns too.
QString displayText(const QString &name, int count)
{
    return QStringLiteral("%1 (%2)").arg(name).arg(count);
}

} // namespace

// Only builds the pane; no categories are asked for until load_top_level() is called.
WidgetPlosTree::WidgetPlosTree(const PlosConfig &settings, QWidget *parent)
    : QWidget(parent), config(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *heading = new QHBoxLayout;
    heading->addWidget(boldLabel(QStringLiteral("PLOS ONE Categories "), this));
    labelSelected = new QLabel(this);
    heading->addWidget(labelSelected);
    heading->addStretch();
    layout->addLayout(heading);

    // Shown only while the top level could not be fetched.
    auto *failure = new QHBoxLayout;
    labelLoadFailure =
        new QLabel(QStringLiteral("The PLOS ONE categories could not be loaded. "), this);
    labelLoadFailure->setWordWrap(true);
    pushButtonReload = new QPushButton(QStringLiteral("Reload"), this);
    failure->addWidget(labelLoadFailure, 1);
    failure->addWidget(pushButtonReload);
    labelLoadFailure->hide();
    pushButtonReload->hide();
    layout->addLayout(failure);

    // Shown while a fetch is under way.
    auto *busy = new QHBoxLayout;
    labelLoading = new QLabel(this);
    labelLoading->setWordWrap(true);
    pushButtonStopLoading =
        new QPushButton(QIcon(QStringLiteral(":/icons/stop.png")), QStringLiteral("Stop"), this);
    pushButtonStopLoading->setToolTip(QStringLiteral("Stops loading the categories."));
    busy->addWidget(labelLoading, 1);
    busy->addWidget(pushButtonStopLoading);
    labelLoading->hide();
    pushButtonStopLoading->hide();
    layout->addLayout(busy);

    tree = new QTreeWidget(this);
    // One column is shown; the full path, kept as text in column 1 of each item, stays out of
    // sight.
    tree->setColumnCount(1);
    tree->setHeaderLabels({QStringLiteral("Root")});
    layout->addWidget(tree);

    connect(tree, &QTreeWidget::itemClicked, this,
            ExceptionHandler::guarded(
                [this](QTreeWidgetItem *item, int column) { extend_tree(item, column); },
                QStringLiteral("a click on a subject category")));
    connect(pushButtonReload, &QPushButton::clicked, this,
            ExceptionHandler::guarded([this] { load_top_level(); }));
    connect(pushButtonStopLoading, &QPushButton::clicked, this, [this] {
        // Entries leave `fetches` in levelArrived() or levelFailed(), so stop() must not bring
        // either about while this loop is walking the map.
        for (const auto &under_way : fetches) {
            under_way.second->stop();
        }
    });
    // A tick from the keyboard changes what is asked for too; many changes
    // at once (a level ticked) are announced once.
    connect(tree, &QTreeWidget::itemChanged, this, [this] {
        if (!announcePending) {
            announcePending = true;
            QTimer::singleShot(0, this, ExceptionHandler::guarded([this] {
                                   // Cleared first, so that a change made by a listener during the
                                   // announcement schedules another one.
                                   announcePending = false;
                                   announceActive();
                               }));
        }
    });
}

// A fetch under way is stopped and waited for (a tenth of a second at most).
WidgetPlosTree::~WidgetPlosTree() = default;

namespace {

// Why the journal site gave no categories, in a few words: "connection
// refused", "no answer within 30 seconds", or the reply's fault.
QString shortReason(const std::runtime_error &failure)
{
    QString reason = QString::fromUtf8(failure.what()).trimmed();
    if (const auto *request = dynamic_cast<const net::RequestFailure *>(&failure)) {
        if (request->kind == net::RequestFailure::Kind::Unreachable) {
            reason = request->detail;
        } else if (request->kind == net::RequestFailure::Kind::TimedOut) {
            reason = QStringLiteral("no answer within ") + request->detail;
        }
    }
    // The message built in levelFailed() adds its own full stop and puts the reason after a colon,
    // hence the lower-case start: "Bad reply." becomes "bad reply".
    if (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    return reason.isEmpty() ? reason : reason.at(0).toLower() + reason.mid(1);
}

} // namespace

void WidgetPlosTree::load_top_level()
{
    labelLoadFailure->hide();
    pushButtonReload->hide();
    fetch(QString());
}

void WidgetPlosTree::open_category(QTreeWidgetItem *item)
{
    // All entries have no level of their own. A category already open is fetched again on a click,
    // and add_children() passes over the subjects the tree has.
    if (item && !isAllEntry(item)) {
        fetch(item->text(kPathColumn));
    }
}

bool WidgetPlosTree::loading() const
{
    return !fetches.empty();
}

void WidgetPlosTree::fetch(const QString &path)
{
    if (fetches.count(path) != 0) {
        return; // on its way
    }
    // The worker gets its own copies of the settings and path and does not touch the widget. The
    // two callbacks erase this entry, so they must come only after start() has returned and the
    // entry is stored.
    fetches[path] = BackgroundCall::start<std::vector<TaxonomyClient::Entry>>(
        this,
        [settings = config, path](const BackgroundCall::StopTest &stopping) {
            return TaxonomyClient(settings, stopping).categories(path);
        },
        [this, path](const std::vector<TaxonomyClient::Entry> &entries) {
            ExceptionHandler::guard([&] { levelArrived(path, entries); },
                                    QStringLiteral("adding the PLOS ONE categories"));
        },
        [this, path](const std::exception_ptr &failure) { levelFailed(path, failure); });
    if (QTreeWidgetItem *item = itemWithPath(path)) {
        item->setIcon(0, QIcon(QStringLiteral(":/icons/hourglass.png")));
    }
    showLoading();
}

void WidgetPlosTree::showLoading()
{
    QStringList names;
    for (const auto &under_way : fetches) {
        names << (under_way.first.isEmpty() ? QStringLiteral("the PLOS ONE categories")
                                            : lastComponent(under_way.first));
    }
    labelLoading->setText(QStringLiteral("Loading %1… ").arg(names.join(QStringLiteral(", "))));
    labelLoading->setVisible(!names.isEmpty());
    pushButtonStopLoading->setVisible(!names.isEmpty());
}

void WidgetPlosTree::levelArrived(const QString &path,
                                  const std::vector<TaxonomyClient::Entry> &entries)
{
    fetches.erase(path); // its thread has ended
    showLoading();
    if (path.isEmpty()) {
        add_children(tree->invisibleRootItem(), entries);
        labelLoadFailure->hide();
        failedLevel.reset();
        pushButtonReload->hide();
        emit signal_top_level_loaded(true);
    } else if (QTreeWidgetItem *item = itemWithPath(path)) {
        item->setIcon(0, QIcon());
        // A category ticked before it was ever opened keeps its tick: its new
        // level arrives ticked (unticked, the level would untick it).
        const bool ticked = item->checkState(0) == Qt::Checked && item->childCount() == 0;
        add_children(item, entries);
        if (ticked) {
            for (int i = 0; i < item->childCount(); ++i) {
                item->child(i)->setCheckState(0, Qt::Checked);
            }
        }
        // A notice about a different level stays up.
        if (failedLevel == path) {
            labelLoadFailure->hide(); // the failure it told of is mended
            failedLevel.reset();
        }
        announceActive();
        emit signal_level_loaded(path, true);
    }
    continueTicking();
}

void WidgetPlosTree::levelFailed(const QString &path, const std::exception_ptr &failure)
{
    fetches.erase(path);
    showLoading();
    // A site that cannot be reached or answers badly is no fault of the
    // program: the pane says why, and nothing is reported.
    QString reason;
    bool stopped = false;
    try {
        // Rethrown to sort it by type; a stop is caught ahead of runtime_error, so that it is
        // worded as a stop. An unexpected type is reported, and the message then gives no reason.
        std::rethrow_exception(failure);
    } catch (const net::Stopped &) {
        stopped = true;
    } catch (const std::runtime_error &error) {
        reason = shortReason(error);
    } catch (...) {
        ExceptionHandler::report(std::current_exception(),
                                 QStringLiteral("loading the PLOS ONE categories"));
    }
    const QString what = path.isEmpty()
                             ? QStringLiteral("the PLOS ONE categories")
                             : QStringLiteral("the sub-categories of %1").arg(lastComponent(path));
    // For "/Biology/Genetics" and the reason "connection refused" this ends up as "The
    // sub-categories of Genetics could not be loaded: connection refused."
    QString text =
        stopped ? QStringLiteral("Loading %1 was stopped.").arg(what)
                : QStringLiteral("%1 could not be loaded%2.")
                      .arg(what, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    text[0] = text.at(0).toUpper();
    if (path.isEmpty()) {
        labelLoadFailure->setText(text + QLatin1Char(' '));
        // The notice now speaks of the top level, so a sub-level arriving later must not hide it.
        failedLevel.reset();
        pushButtonReload->show();
        emit signal_top_level_loaded(false);
    } else {
        if (QTreeWidgetItem *item = itemWithPath(path)) {
            item->setIcon(0, QIcon());
        }
        labelLoadFailure->setText(text + QStringLiteral(" Click it to try again. "));
        failedLevel = path;
        // Reload fetches only the top level; a sub-level is retried by clicking its category.
        pushButtonReload->hide();
        // Marks the level as tried, or continueTicking() below would ask for it again after each
        // failure.
        if (waitingTicks) {
            waitingTicks->unopened << path;
        }
        emit signal_level_loaded(path, false);
    }
    labelLoadFailure->show();
    continueTicking();
}

// Goes by the shown text, so it holds for both kinds of All entry, whatever their path.
bool WidgetPlosTree::isAllEntry(const QTreeWidgetItem *item)
{
    static const QRegularExpression pattern(QStringLiteral("^All \\(\\d+\\)$"));
    return pattern.match(item->text(0)).hasMatch();
}

int WidgetPlosTree::articleCount(const QTreeWidgetItem *item)
{
    // Anchored at the end, so brackets within a name do no harm: "Cells (plant) (42)" gives 42.
    static const QRegularExpression pattern(QStringLiteral("\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(item->text(0));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void WidgetPlosTree::add_children(QTreeWidgetItem *parent,
                                  const std::vector<TaxonomyClient::Entry> &values)
{
    // With auto-tristate the parent's box follows its children, and ticking the parent ticks them;
    // get_active_children() depends on the partly ticked state this yields.
    parent->setFlags(parent->flags() | Qt::ItemIsAutoTristate | Qt::ItemIsUserCheckable);
    for (const TaxonomyClient::Entry &entry : values) {
        const QString &subject = entry.subject;
        const int count = entry.article_count;
        // Holds each subject added so far with its count, which keeps a level fetched twice from
        // showing twice.
        if (generated_categories.contains(subject)) {
            continue;
        }
        auto *item = new QTreeWidgetItem(parent);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool root = lastComponent(subject) == QStringLiteral("ROOT");
        item->setText(0, displayText(root ? kTopLevelAll : lastComponent(subject), count));
        item->setText(kPathColumn, root ? kTopLevelAll : subject);
        generated_categories.insert(subject, count);
        item->setCheckState(0, Qt::Unchecked);
        item->setExpanded(true);
        if (root) {
            // All has to be the first child, because get_active_children() must meet it before the
            // entries whose counts it replaces.
            parent->insertChild(0, parent->takeChild(parent->indexOfChild(item)));
            item->setExpanded(true);
        }
    }
    if (parent == tree->invisibleRootItem() || isAllEntry(parent)) {
        return;
    }
    parent->setExpanded(true); // the new level shows at once
    // A category with no sub-categories gets this entry too, so its childCount() is no longer 0
    // and continueTicking() takes it as opened.
    const QString key = parent->text(kPathColumn) + kAllSuffix;
    if (generated_categories.contains(key)) {
        return;
    }
    const int count = generated_categories.value(parent->text(kPathColumn));
    auto *all = new QTreeWidgetItem;
    all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
    all->setText(0, displayText(kTopLevelAll, count));
    all->setText(kPathColumn, key);
    all->setCheckState(0, Qt::Unchecked);
    generated_categories.insert(key, count);
    parent->insertChild(0, all);
}

void WidgetPlosTree::extend_tree(QTreeWidgetItem *item, int /*column*/)
{
    open_category(item);
    set_checkbox_states(item);
    announceActive();
}

void WidgetPlosTree::announceActive()
{
    const QPair<QStringList, int> active = get_active_children();
    const auto &[paths, total] = active;
    labelSelected->setText(total > 0 ? QStringLiteral("(%1)").arg(total) : QString());
    // A click and the changes it makes are one change of what is asked for.
    if (announced && *announced == active) {
        return;
    }
    // Stored before the signals go out, so a listener that leads back here with the same ticks
    // causes no second round.
    announced = active;
    emit signal_active_paths(paths);
    emit signal_active_count(total);
}

QTreeWidgetItem *WidgetPlosTree::childWithPath(QTreeWidgetItem *level, const QString &path) const
{
    for (int i = 0; i < level->childCount(); ++i) {
        if (level->child(i)->text(kPathColumn) == path) {
            return level->child(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem *WidgetPlosTree::itemWithPath(const QString &path) const
{
    if (path.isEmpty()) {
        return nullptr;
    }
    // "/A/B/C": the items "/A", "/A/B" and "/A/B/C", each a level deeper.
    QTreeWidgetItem *item = tree->invisibleRootItem();
    QString prefix;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + part;
        item = childWithPath(item, prefix);
        // Null as soon as one level is not found, whether the path is unknown or the level has not
        // been fetched yet.
        if (!item) {
            return nullptr;
        }
    }
    return item;
}

void WidgetPlosTree::tick_paths(const QStringList &paths,
                                std::function<void(const QStringList &)> done)
{
    // Replaces a request still waiting, whose `done` is then not called. If the levels needed are
    // open already, `done` runs before this returns.
    waitingTicks = WaitingTicks{paths, std::move(done), {}};
    continueTicking();
}

void WidgetPlosTree::continueTicking()
{
    if (!waitingTicks || tree->topLevelItemCount() == 0) {
        return; // the top level has not arrived
    }
    // Every level above each path opened first: the levels not yet open are
    // asked for, and the ticks wait for them.
    bool waiting = false;
    for (const QString &path : waitingTicks->paths) {
        QTreeWidgetItem *item = tree->invisibleRootItem();
        QString prefix;
        for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // No children means not opened yet. With just the top level loaded, "/A/B/C" fetches
            // "/A" now and "/A/B" on the call after that level arrives; "/A/B/C" itself need not
            // be opened.
            if (item != tree->invisibleRootItem() && item->childCount() == 0) {
                const QString level = item->text(kPathColumn);
                // A level that failed is not asked for again; the paths below it end up in
                // `missing`.
                if (!waitingTicks->unopened.contains(level)) {
                    fetch(level);
                    waiting = true;
                }
                break;
            }
            prefix += QLatin1Char('/') + part;
            item = childWithPath(item, prefix);
            if (!item) {
                break;
            }
        }
    }
    // The request stays in place, and levelArrived() or levelFailed() calls here again.
    if (waiting) {
        return;
    }
    // Taken out before the ticks change, so that `done` can start a new tick_paths() without its
    // request being wiped.
    const WaitingTicks ticks = std::move(*waitingTicks);
    waitingTicks.reset();
    // Exactly these paths: every other tick goes.
    const std::function<void(QTreeWidgetItem *)> untick = [&untick](QTreeWidgetItem *level) {
        for (int i = 0; i < level->childCount(); ++i) {
            untick(level->child(i)); // below first, so that no parent stays partly ticked
            level->child(i)->setCheckState(0, Qt::Unchecked);
        }
    };
    untick(tree->invisibleRootItem());
    QStringList missing;
    for (const QString &path : ticks.paths) {
        if (QTreeWidgetItem *item = itemWithPath(path)) {
            item->setCheckState(0, Qt::Checked);
        } else {
            missing << path;
        }
    }
    announceActive();
    if (ticks.done) {
        ticks.done(missing);
    }
}

// A clicked All entry passes its state to its whole level; other items are left to auto-tristate.
void WidgetPlosTree::set_checkbox_states(QTreeWidgetItem *item)
{
    if (!isAllEntry(item)) {
        return;
    }
    QTreeWidgetItem *level = item->parent() ? item->parent() : tree->invisibleRootItem();
    const Qt::CheckState state = item->checkState(0);
    for (int i = 0; i < level->childCount(); ++i) {
        level->child(i)->setCheckState(0, state);
    }
    if (state != Qt::Unchecked) {
        return;
    }
    // An All entry one level up stands for that whole level, this part included, so it cannot stay
    // ticked. At the top, `above` is the same level again, which changes nothing.
    QTreeWidgetItem *above = level->parent() ? level->parent() : tree->invisibleRootItem();
    for (int i = 0; i < above->childCount(); ++i) {
        if (isAllEntry(above->child(i))) {
            above->child(i)->setCheckState(0, Qt::Unchecked);
        }
    }
}

// A fully ticked category yields just its own path, a partly ticked one what is ticked below it.
// With no All entry ticked, "/A" (600) ticked and "/B" partly so through "/B/C" (40), the result
// is "/A" and "/B/C" with 640.
QPair<QStringList, int> WidgetPlosTree::get_active_children(QTreeWidgetItem *parent) const
{
    const QTreeWidgetItem *level = parent ? parent : tree->invisibleRootItem();
    QStringList paths;
    int count = 0;
    bool levelCounted = false; // an All entry has counted the whole level
    for (int i = 0; i < level->childCount(); ++i) {
        QTreeWidgetItem *child = level->child(i);
        const QString path = child->text(kPathColumn);
        switch (child->checkState(0)) {
        case Qt::Unchecked:
            break;
        case Qt::PartiallyChecked: {
            const auto [below, belowCount] = get_active_children(child);
            paths += below;
            count += belowCount;
            break;
        }
        case Qt::Checked:
            // The top All adds a count but no path; its siblings, ticked along with it, supply the
            // paths.
            if (path == kTopLevelAll) {
                levelCounted = true;
                count += articleCount(child);
            } else if (isAllEntry(child) && path.endsWith(kAllSuffix)) {
                // An opened category's All entry stands for its category.
                paths.append(path.chopped(kAllSuffix.size()));
                count += levelCounted ? 0 : articleCount(child);
                levelCounted = true;
            } else {
                paths.append(path);
                // With All (500) and "/A/B" (200) ticked, the level counts 500, not 700.
                count += levelCounted ? 0 : articleCount(child);
            }
            break;
        }
    }
    return {paths, count};
}
