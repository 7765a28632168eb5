// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestMain.h"
#include "PlosTestService.h"
#include "ReportRecorder.h"
#include "WidgetPlosTree.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

namespace {

// The taxonomy of the worked example: ROOT is not the first entry.
const char kTopLevel[] = R"([{"subject":"/Chemistry","articleCount":300},)"
                         R"({"subject":"ROOT","articleCount":1000},)"
                         R"({"subject":"/Physics","articleCount":500}])";
// The two counts add up to 300, not to the 500 of Physics, so an expected 500 shows that the
// category's own count is used and not a sum of its children.
const char kPhysics[] = R"([{"subject":"/Physics/Optics","articleCount":200},)"
                        R"({"subject":"/Physics/Acoustics","articleCount":100}])";

// Gives the first-column labels of the direct children in display order. Deeper levels are left
// out, so an unexpected entry or a changed order on one level shows up in a single comparison.
QStringList texts(const QTreeWidgetItem *parent)
{
    QStringList all;
    for (int i = 0; i < parent->childCount(); ++i) {
        all << parent->child(i)->text(0);
    }
    return all;
}

} // namespace

// Drives a real tree widget with mouse and keyboard events against a local test service. The
// service and the config last for the whole run, while each test gets a new tree from init and
// loses it in cleanup. Tests find entries by their visible labels through item, click them with
// clickBox or clickText, which wait for any fetch to end, and then compare check states, labels
// and the signals sent.
class WidgetPlosTreeTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three names: initTestCase runs once before the tests, init and cleanup
    // around each of them.
    void initTestCase();
    void init();
    void cleanup();
    void worked_example_by_clicks();
    void reopening_and_all_entries_ask_nothing_new();
    void keyboard_tick_spreads_nothing();
    void ticking_an_unopened_category_opens_it_ticked();
    void counts_names_and_encoded_paths();
    void opened_all_entry_stands_for_its_category();
    void failed_fetch_during_a_click();
    void start_up_failure_and_reload();
    void fetches_leave_the_window_free_and_stop();

private:
    // Loads the top level and waits for it.
    void load();
    // Waits until no fetch is under way.
    void settle();
    // Follows labels down from the top level, counts included, as in {"Physics (500)", "Optics
    // (200)"}. Gives nullptr when a step is not there.
    QTreeWidgetItem *item(const QStringList &path) const;
    int taxonomyRequests() const;
    // Both click helpers wait until loading has ended, so they are of no use while the service
    // holds its replies back.
    void clickBox(QTreeWidgetItem *target);
    void clickText(QTreeWidgetItem *target);
    QRect part(QTreeWidgetItem *target, QStyle::SubElement element) const;

    // Declared before the tree, so that on destruction the tree goes first and its service is
    // still there.
    testservice::PlosTestService service;
    PlosConfig config;
    std::unique_ptr<WidgetPlosTree> tree;
};

void WidgetPlosTreeTest::initTestCase()
{
    service.start();
    config.journal_url = QString::fromStdString(service.baseUrl());
    // Shorter than the 30 seconds the waits below allow, so a fetch that runs into this limit can
    // still be reported before the wait gives up.
    config.timeout = std::chrono::seconds(20);
}

void WidgetPlosTreeTest::init()
{
    // Set anew for each test, because some tests replace these replies and the service outlives
    // them.
    service.setTaxonomyReply("", kTopLevel);
    service.setTaxonomyReply("/Physics", kPhysics);
    // An empty list is a valid answer: Chemistry then opens with no sub-categories.
    service.setTaxonomyReply("/Chemistry", "[]");
    tree = std::make_unique<WidgetPlosTree>(config);
    tree->resize(400, 600);
    tree->show();
    // The clicks are aimed at positions on the screen, so the window must be exposed and its items
    // laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
}

void WidgetPlosTreeTest::cleanup()
{
    // The tree goes first, while a fetch may still be held, then the hold is lifted and waiting
    // requests are let go. Without this a test that ends with the service on hold, as the last one
    // does, would block the next load. Clearing the requests keeps one test's fetches out of the
    // next one's counts.
    tree.reset();
    service.holdTaxonomy(false);
    service.release();
    service.clearRequests();
}

void WidgetPlosTreeTest::load()
{
    // The spy has to be there before the load starts, or an early signal would be missed. A failed
    // check in a helper leaves just the helper; the calling test goes on, so later steps must cope
    // with missing items.
    QSignalSpy loaded(tree.get(), &WidgetPlosTree::signal_top_level_loaded);
    tree->load_top_level();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), true);
}

void WidgetPlosTreeTest::settle()
{
    // Runs the event loop while it waits, which is what lets the reply arrive. It passes at once
    // when nothing is being loaded.
    QTRY_VERIFY_WITH_TIMEOUT(!tree->loading(), 30000);
}

QTreeWidgetItem *WidgetPlosTreeTest::item(const QStringList &path) const
{
    // The invisible root is the parent of the top-level items, so the loop can treat every level
    // alike. An empty path gives the root itself.
    QTreeWidgetItem *at = tree->tree->invisibleRootItem();
    for (const QString &text : path) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < at->childCount(); ++i) {
            if (at->child(i)->text(0) == text) {
                next = at->child(i);
            }
        }
        // The click helpers check for this null, so a wrong label fails there and is not
        // dereferenced.
        if (!next) {
            return nullptr;
        }
        at = next;
    }
    return at;
}

int WidgetPlosTreeTest::taxonomyRequests() const
{
    const std::vector<std::string> all = service.requests();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const std::string &target) {
        // rfind with position 0 tests the start of the string alone, so this counts targets that
        // begin with the taxonomy path, whatever query follows it.
        return target.rfind("/plosone/taxonomy/", 0) == 0;
    }));
}

QRect WidgetPlosTreeTest::part(QTreeWidgetItem *target, QStyle::SubElement element) const
{
    // Rebuilds the style option for the item and asks the style where it puts the box or the text.
    // This avoids fixed pixel offsets, which would differ between styles and platforms.
    QStyleOptionViewItem option;
    option.initFrom(tree->tree->viewport());
    // This rectangle is in viewport coordinates, so the clicks must be sent to the viewport and
    // not to the tree widget.
    option.rect = tree->tree->visualItemRect(target);
    // Without these flags the style would set aside no room for a box or a text, and the clicks
    // would miss.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = target->text(0);
    option.checkState = target->checkState(0);
    return tree->tree->style()->subElementRect(element, &option, tree->tree);
}

void WidgetPlosTreeTest::clickBox(QTreeWidgetItem *target)
{
    QVERIFY(target);
    // Scrolling comes before measuring, since it can move the item and a click outside the
    // viewport would not reach it.
    tree->tree->scrollToItem(target);
    const Qt::CheckState before = target->checkState(0);
    QTest::mouseClick(tree->tree->viewport(), Qt::LeftButton, {},
                      part(target, QStyle::SE_ItemViewItemCheckIndicator).center());
    // The box toggled before the click was reported (or the click opened
    // the item, whose new children then decide its state).
    QVERIFY(target->checkState(0) != before || target->childCount() > 0);
    settle();
}

void WidgetPlosTreeTest::clickText(QTreeWidgetItem *target)
{
    QVERIFY(target);
    tree->tree->scrollToItem(target);
    // Aims at the middle of the text, clear of the box, so the view itself does not toggle the
    // tick.
    QTest::mouseClick(tree->tree->viewport(), Qt::LeftButton, {},
                      part(target, QStyle::SE_ItemViewItemText).center());
    settle();
}

void WidgetPlosTreeTest::worked_example_by_clicks()
{
    // Both spies are set up before the load, yet they hold five entries at the end, one for each
    // click: loading the top level sends neither signal.
    QSignalSpy paths(tree.get(), &WidgetPlosTree::signal_active_paths);
    QSignalSpy counts(tree.get(), &WidgetPlosTree::signal_active_count);
    load();
    QCOMPARE(tree->tree->headerItem()->text(0), QStringLiteral("Root"));
    // The ROOT entry becomes All and moves to the front with its count of 1000. The others keep
    // the order of the reply and lose their leading slash.
    QCOMPARE(texts(tree->tree->invisibleRootItem()),
             (QStringList{"All (1000)", "Chemistry (300)", "Physics (500)"}));
    QCOMPARE(item({"All (1000)"})->text(1), QStringLiteral("All"));
    QCOMPARE(item({"Physics (500)"})->text(1), QStringLiteral("/Physics"));

    // 1: the text of Physics opens it.
    clickText(item({"Physics (500)"}));
    QCOMPARE(texts(item({"Physics (500)"})),
             (QStringList{"All (500)", "Optics (200)", "Acoustics (100)"}));
    // An All entry below the top level takes the path of its category with _all added, so the two
    // can be told apart in the second column.
    QCOMPARE(item({"Physics (500)", "All (500)"})->text(1), QStringLiteral("/Physics_all"));
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::Unchecked);
    // Opening a category is reported too, even though nothing is chosen yet.
    QCOMPARE(paths.last().first().toStringList(), QStringList());
    QCOMPARE(counts.last().first().toInt(), 0);
    QCOMPARE(tree->labelSelected->text(), QString());

    // 2: its All entry ticks its level, and Physics reads ticked.
    clickBox(item({"Physics (500)", "All (500)"}));
    QCOMPARE(item({"Physics (500)", "Optics (200)"})->checkState(0), Qt::Checked);
    QCOMPARE(item({"Physics (500)", "Acoustics (100)"})->checkState(0), Qt::Checked);
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::Checked);
    // With the whole level ticked, the category stands for it: neither its sub-categories nor the
    // _all path is listed.
    QCOMPARE(paths.last().first().toStringList(), QStringList{"/Physics"});
    QCOMPARE(counts.last().first().toInt(), 500);
    QCOMPARE(tree->labelSelected->text(), QStringLiteral("(500)"));

    // 3: the top-level All entry ticks everything.
    clickBox(item({"All (1000)"}));
    QCOMPARE(item({"Chemistry (300)"})->checkState(0), Qt::Checked);
    QCOMPARE(paths.last().first().toStringList(), (QStringList{"/Chemistry", "/Physics"}));
    // The count is the 1000 of the All entry, not the 800 that Chemistry and Physics add up to.
    QCOMPARE(counts.last().first().toInt(), 1000);

    // 4: unticking Chemistry opens it; its empty reply leaves it its All entry.
    clickBox(item({"Chemistry (300)"}));
    QCOMPARE(texts(item({"Chemistry (300)"})), QStringList{"All (300)"});
    QCOMPARE(item({"Chemistry (300)"})->checkState(0), Qt::Unchecked);
    // Unticking a single category leaves the top-level All entry ticked. The count therefore stays
    // at 1000 below, while the paths shrink to Physics.
    QCOMPARE(item({"All (1000)"})->checkState(0), Qt::Checked);
    QCOMPARE(item({"Physics (500)", "Optics (200)"})->checkState(0), Qt::Checked);
    QCOMPARE(paths.last().first().toStringList(), QStringList{"/Physics"});
    QCOMPARE(counts.last().first().toInt(), 1000);
    QCOMPARE(tree->labelSelected->text(), QStringLiteral("(1000)"));

    // 5: unticking Physics' All entry unticks its level and the one above.
    clickBox(item({"Physics (500)", "All (500)"}));
    QCOMPARE(item({"Physics (500)", "Optics (200)"})->checkState(0), Qt::Unchecked);
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::Unchecked);
    // Physics loses its tick with its All entry, and the change goes on up to the top-level All
    // entry, so this time the count falls to 0.
    QCOMPARE(item({"All (1000)"})->checkState(0), Qt::Unchecked);
    QCOMPARE(paths.last().first().toStringList(), QStringList());
    QCOMPARE(counts.last().first().toInt(), 0);
    QCOMPARE(tree->labelSelected->text(), QString());
    QCOMPARE(paths.size(), 5);
    QCOMPARE(counts.size(), 5);
}

void WidgetPlosTreeTest::reopening_and_all_entries_ask_nothing_new()
{
    load();
    clickText(item({"Physics (500)"}));
    // Taken after the first opening, so the checks below do not depend on how many requests the
    // load itself made.
    const int asked = taxonomyRequests();
    clickText(item({"Physics (500)"}));
    QCOMPARE(taxonomyRequests(), asked + 1); // asks again, adds nothing
    QCOMPARE(item({"Physics (500)"})->childCount(), 3);
    clickText(item({"Physics (500)", "All (500)"}));
    // Ticks Chemistry as well, which has not been opened: a tick spread from an All entry fetches
    // nothing.
    clickBox(item({"All (1000)"}));
    QCOMPARE(taxonomyRequests(), asked + 1);
    // Only the top-level All entry makes the level's count; its categories add paths.
    QCOMPARE(tree->get_active_children(), qMakePair(QStringList{"/Chemistry", "/Physics"}, 1000));
}

// A tick from the keyboard spreads to no other entry, but it is what the
// user asks for: the count and the choice follow it.
void WidgetPlosTreeTest::keyboard_tick_spreads_nothing()
{
    load();
    QSignalSpy paths(tree.get(), &WidgetPlosTree::signal_active_paths);
    QTreeWidgetItem *all = item({"All (1000)"});
    // The space key goes to the current item of the widget with the focus, so both are set first.
    tree->tree->setCurrentItem(all);
    tree->tree->setFocus();
    QTest::keyClick(tree->tree, Qt::Key_Space);
    QCOMPARE(all->checkState(0), Qt::Checked);
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::Unchecked);
    // Waited for rather than compared at once, so the summary may follow the toggle a little
    // later.
    QTRY_COMPARE(tree->labelSelected->text(), QStringLiteral("(1000)"));
    QCOMPARE(paths.size(), 1);
}

// The first click on a category's box both opens it and ticks it: its level
// arrives ticked, and the tick holds.
void WidgetPlosTreeTest::ticking_an_unopened_category_opens_it_ticked()
{
    load();
    clickBox(item({"Physics (500)"}));
    // The All entry and the two sub-categories.
    QCOMPARE(item({"Physics (500)"})->childCount(), 3);
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::Checked);
    QCOMPARE(item({"Physics (500)", "Acoustics (100)"})->checkState(0), Qt::Checked);
    QCOMPARE(tree->get_active_children(), qMakePair(QStringList{"/Physics"}, 500));
    QCOMPARE(tree->labelSelected->text(), QStringLiteral("(500)"));
    // Opening a ticked category by its text keeps it ticked too.
    clickText(item({"Physics (500)", "Optics (200)"}));
    QCOMPARE(item({"Physics (500)", "Optics (200)"})->checkState(0), Qt::Checked);
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::Checked);
    // Unticked, it opens no more and stays unticked.
    clickBox(item({"Physics (500)"}));
    QCOMPARE(item({"Physics (500)", "Optics (200)"})->checkState(0), Qt::Unchecked);
    QCOMPARE(tree->get_active_children().first, QStringList());
}

void WidgetPlosTreeTest::counts_names_and_encoded_paths()
{
    // Each name tests one rule. "Studies 2" has a digit of its own, "Allergies" begins like an All
    // entry, and "Arts & crafts" has characters that need encoding in a URL. ROOT comes last here,
    // so its place in the reply must not matter.
    service.setTaxonomyReply("", R"([{"subject":"/Studies 2","articleCount":1234},)"
                                 R"({"subject":"/Allergies","articleCount":7},)"
                                 R"({"subject":"/Arts & crafts","articleCount":3},)"
                                 R"({"subject":"ROOT","articleCount":1244}])");
    service.setTaxonomyReply("/Allergies", R"([{"subject":"/Allergies/Pollen","articleCount":5}])");
    service.setTaxonomyReply("/Arts & crafts",
                             R"([{"subject":"/Arts & crafts/Knots","articleCount":1}])");
    load();
    // The count is the number in the final brackets, not the 2 in the name.
    QCOMPARE(WidgetPlosTree::articleCount(item({"Studies 2 (1234)"})), 1234);
    QVERIFY(!WidgetPlosTree::isAllEntry(item({"Allergies (7)"})));
    clickText(item({"Allergies (7)"}));
    QCOMPARE(texts(item({"Allergies (7)"})), (QStringList{"All (7)", "Pollen (5)"}));
    clickText(item({"Arts & crafts (3)"}));
    QCOMPARE(texts(item({"Arts & crafts (3)"})), (QStringList{"All (3)", "Knots (1)"}));
    const std::vector<std::string> sent = service.requests();
    // A bare & would end the c parameter after "Arts ", so it goes out as %26 and the spaces as
    // %20, while the slash stays as it is.
    QVERIFY(std::find(sent.begin(), sent.end(), "/plosone/taxonomy/?c=/Arts%20%26%20crafts") !=
            sent.end());
    // The top level is asked for without a c parameter.
    QVERIFY(std::find(sent.begin(), sent.end(), "/plosone/taxonomy/?") != sent.end());
    clickBox(item({"Studies 2 (1234)"}));
    // It opened on nothing below it, and stays ticked.
    QCOMPARE(tree->labelSelected->text(), QStringLiteral("(1234)"));
}

void WidgetPlosTreeTest::opened_all_entry_stands_for_its_category()
{
    load();
    clickText(item({"Physics (500)"}));
    clickBox(item({"Physics (500)", "All (500)"}));
    // Unticks one sub-category again while the All entry beside it keeps its tick, which leaves
    // Physics in between.
    clickBox(item({"Physics (500)", "Acoustics (100)"}));
    QCOMPARE(item({"Physics (500)"})->checkState(0), Qt::PartiallyChecked);
    // The category once, its count once; the ticked sub-category adds its path.
    QCOMPARE(tree->get_active_children(),
             qMakePair(QStringList{"/Physics", "/Physics/Optics"}, 500));
}

void WidgetPlosTreeTest::failed_fetch_during_a_click()
{
    load();
    // Replaced after the load, so the top level is sound and just the opening of Physics fails.
    service.setTaxonomyReply("/Physics", "<html>Service unavailable</html>");
    const ReportRecorder recorder;
    QSignalSpy paths(tree.get(), &WidgetPlosTree::signal_active_paths);
    clickBox(item({"Physics (500)"}));
    // The site's fault, said in the pane.
    QCOMPARE(recorder.reports().size(), 0);
    QVERIFY(!tree->labelLoadFailure->isHidden());
    QCOMPARE(tree->labelLoadFailure->text(),
             QStringLiteral("The sub-categories of Physics could not be loaded: the taxonomy "
                            "service did not answer with a JSON list (status 200). Click it to "
                            "try again. "));
    // The reload button belongs to a failed top level. For a category the next click on it is the
    // retry.
    QVERIFY(tree->pushButtonReload->isHidden());
    // Its box reads ticked, and the choice says so.
    QTRY_COMPARE(paths.size(), 1);
    QCOMPARE(paths.last().first().toStringList(), QStringList{"/Physics"});
    // Not even an All entry is added, unlike after an empty but valid reply, so the category still
    // counts as unopened.
    QCOMPARE(item({"Physics (500)"})->childCount(), 0);
    // The next click asks again.
    service.setTaxonomyReply("/Physics", kPhysics);
    clickText(item({"Physics (500)"}));
    QCOMPARE(item({"Physics (500)"})->childCount(), 3);
    // A fetch that succeeds takes the earlier message away.
    QVERIFY(tree->labelLoadFailure->isHidden());
}

void WidgetPlosTreeTest::start_up_failure_and_reload()
{
    service.setTaxonomyReply("", "<html>Down for maintenance</html>");
    const ReportRecorder recorder;
    // One spy serves both loads: each wait below returns on a signal that arrives after it began.
    QSignalSpy loaded(tree.get(), &WidgetPlosTree::signal_top_level_loaded);
    tree->load_top_level();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), false);
    // An outside site's fault: said in the pane, not reported as a fault of ours.
    QCOMPARE(recorder.reports().size(), 0);
    // A failed load leaves the tree empty, without an All entry to tick.
    QCOMPARE(tree->tree->topLevelItemCount(), 0);
    QVERIFY(!tree->labelLoadFailure->isHidden());
    QCOMPARE(tree->labelLoadFailure->text(),
             QStringLiteral("The PLOS ONE categories could not be loaded: the taxonomy service did "
                            "not answer with a JSON list (status 200). "));
    QVERIFY(!tree->pushButtonReload->isHidden());

    service.setTaxonomyReply("", kTopLevel);
    // The button starts the same load again, so its end is awaited through the same signal.
    tree->pushButtonReload->click();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(tree->tree->topLevelItemCount(), 3);
    QVERIFY(tree->labelLoadFailure->isHidden());
    QVERIFY(tree->pushButtonReload->isHidden());
    QCOMPARE(recorder.reports().size(), 0);
}

// A service that does not answer holds nothing up: the tree says what it
// loads, with an hourglass on the category, and Stop gives the fetch up at
// once, the tick kept. Closing the pane during a fetch does not wait for it.
void WidgetPlosTreeTest::fetches_leave_the_window_free_and_stop()
{
    // With the replies held back, the loading state lasts long enough to be looked at.
    service.holdTaxonomy(true);
    tree->load_top_level();
    // True as soon as load_top_level returns, which shows that the call does not wait for the
    // reply.
    QVERIFY(tree->loading());
    QCOMPARE(tree->labelLoading->text(), QStringLiteral("Loading the PLOS ONE categories… "));
    QVERIFY(!tree->pushButtonStopLoading->isHidden());
    // Set up after the load began, which is early enough: the held service cannot answer, so the
    // end comes from the Stop click below.
    QSignalSpy loaded(tree.get(), &WidgetPlosTree::signal_top_level_loaded);
    tree->pushButtonStopLoading->click();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(tree->labelLoadFailure->text(),
             QStringLiteral("Loading the PLOS ONE categories was stopped. "));
    QVERIFY(!tree->pushButtonReload->isHidden());
    QVERIFY(tree->labelLoading->isHidden());
    QVERIFY(tree->pushButtonStopLoading->isHidden());

    service.holdTaxonomy(false);
    load();
    service.holdTaxonomy(true);
    QTreeWidgetItem *physics = item({"Physics (500)"});
    tree->tree->scrollToItem(physics);
    // Clicked directly, because clickBox would wait for the fetch to end and it is being held.
    QTest::mouseClick(tree->tree->viewport(), Qt::LeftButton, {},
                      part(physics, QStyle::SE_ItemViewItemCheckIndicator).center());
    QVERIFY(tree->loading());
    QCOMPARE(physics->checkState(0), Qt::Checked);
    QVERIFY(!physics->icon(0).isNull());
    QCOMPARE(tree->labelLoading->text(), QStringLiteral("Loading Physics… "));
    // The choice already counts Physics at its own 500, before its sub-categories are known.
    QCOMPARE(tree->labelSelected->text(), QStringLiteral("(500)"));
    QSignalSpy level(tree.get(), &WidgetPlosTree::signal_level_loaded);
    tree->pushButtonStopLoading->click();
    QVERIFY(level.wait(30000));
    // The second argument tells whether the level was loaded; a stopped fetch reads false, like a
    // failed one.
    QCOMPARE(level.first().at(1).toBool(), false);
    QCOMPARE(tree->labelLoadFailure->text(),
             QStringLiteral("Loading the sub-categories of Physics was stopped. Click it to try "
                            "again. "));
    // The hourglass goes when the fetch ends, also when it was stopped.
    QVERIFY(physics->icon(0).isNull());
    QCOMPARE(physics->checkState(0), Qt::Checked);
    QCOMPARE(tree->get_active_children(), qMakePair(QStringList{"/Physics"}, 500));

    // Closed while a fetch waits on the silent service: the fetch is given up.
    QTreeWidgetItem *chemistry = item({"Chemistry (300)"});
    // Chemistry has not been opened yet, so a click on its text starts a fetch, which stays open
    // on the held service.
    QTest::mouseClick(tree->tree->viewport(), Qt::LeftButton, {},
                      part(chemistry, QStyle::SE_ItemViewItemText).center());
    QVERIFY(tree->loading());
    // Destroys the tree in the middle of the fetch. The reset in cleanup then finds an empty
    // pointer and does nothing, and the hold is lifted there.
    tree.reset();
}

MORVANE_GUI_TEST_MAIN(WidgetPlosTreeTest)
#include "WidgetPlosTree_test.moc"
