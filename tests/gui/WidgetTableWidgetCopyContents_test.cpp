// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestMain.h"
#include "WidgetTableWidgetCopyContents.h"

#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

namespace {

// The status table of a collection run: Index, File ID, Status.
void fillStatusTable(WidgetTableWidgetCopyContents &table, int rows)
{
    table.addHeaderRow(
        {QStringLiteral("Index"), QStringLiteral("File ID"), QStringLiteral("Status")});
    QList<QVariantList> tuples;
    for (int i = 0; i < rows; ++i) {
        tuples << QVariantList{i, QStringLiteral("id_%1").arg(i), QStringLiteral("created")};
    }
    table.addDictTuples(tuples);
}

// Reads one column from top to bottom in the rows' present order, so after a sort it gives the
// sorted order. The items are used without a null check, so the table needs an item in each cell
// of that column.
QStringList column(const QTableWidget &table, int c)
{
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r) {
        texts << table.item(r, c)->text();
    }
    return texts;
}

} // namespace

// Tests the table widget through its public calls and through real key events. Each test builds
// its own table, but the clipboard belongs to the whole program, so init puts a known text there
// before each test.
class WidgetTableWidgetCopyContentsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void copy_without_selection_leaves_clipboard();
    void copy_block_starts_at_row_and_column_zero();
    void select_all_and_copy_keys();
    void texts_are_copied_unchanged();
    void numbers_sort_as_numbers();
    void appending_while_sorted_keeps_tuples_together();
    void header_rows_and_resets();
    void selected_rows_each_once();
    void rows_say_their_whole_text_and_are_followed();
};

// A status cut short by its column says the whole of it on hover; a table
// read at its last row shows each new row, one scrolled up stays put.
void WidgetTableWidgetCopyContentsTest::rows_say_their_whole_text_and_are_followed()
{
    WidgetTableWidgetCopyContents table;
    table.resize(300, 200);
    table.show();
    fillStatusTable(table, 100);
    const QString status = QStringLiteral("created; no body: the service gave none");
    // Rows 0 to 99 are there already, so this tuple lands in row 100, where the next line looks
    // for its tooltip.
    table.addDictTuples({{100, QStringLiteral("id_100"), status}});
    QCOMPARE(table.item(100, 2)->toolTip(), status);
    QScrollBar *bar = table.verticalScrollBar();
    // Without rows out of view the maximum would be 0, and the two scroll checks below would pass
    // whatever the table did.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // The new row raises the maximum, so the bar has to move along with it to still be at the end.
    table.addDictTuples({{101, QStringLiteral("id_101"), QStringLiteral("created")}});
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0);
    table.addDictTuples({{102, QStringLiteral("id_102"), QStringLiteral("created")}});
    QCOMPARE(bar->value(), 0);
}

void WidgetTableWidgetCopyContentsTest::init()
{
    // A known text shows whether a test copied at all: it is still there only if nothing replaced
    // it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
}

void WidgetTableWidgetCopyContentsTest::copy_without_selection_leaves_clipboard()
{
    WidgetTableWidgetCopyContents table;
    fillStatusTable(table, 3);
    table.copyTableItems();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void WidgetTableWidgetCopyContentsTest::copy_block_starts_at_row_and_column_zero()
{
    WidgetTableWidgetCopyContents table;
    fillStatusTable(table, 4);
    // Only the cell in row 2, column 1 is selected, yet the copied block runs from row 0, column 0
    // up to it. The header and rows 0 and 1 give empty fields where nothing is selected, and the
    // name of column 0 is left out as well.
    table.setCurrentCell(2, 1, QItemSelectionModel::ClearAndSelect);
    table.copyTableItems();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\tFile ID\n\t\n\t\n\tid_2\n"));

    // Two cells far apart: the gaps are empty fields.
    table.setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect);
    // Select adds to the selection instead of replacing it. The block now reaches row 1, column 2,
    // and the middle header is empty because no cell of that column is selected.
    table.setCurrentCell(1, 2, QItemSelectionModel::Select);
    table.copyTableItems();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Index\t\tStatus\n0\t\t\n\t\tcreated\n"));
}

void WidgetTableWidgetCopyContentsTest::select_all_and_copy_keys()
{
    WidgetTableWidgetCopyContents table;
    fillStatusTable(table, 2);
    table.show();
    // Sending the keys, rather than calling selectAll and copyTableItems, puts the widget's own
    // key handling under test.
    QTest::keySequence(&table, QKeySequence(QKeySequence::SelectAll));
    QTest::keySequence(&table, QKeySequence(QKeySequence::Copy));
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Index\tFile ID\tStatus\n0\tid_0\tcreated\n1\tid_1\tcreated\n"));
}

void WidgetTableWidgetCopyContentsTest::texts_are_copied_unchanged()
{
    WidgetTableWidgetCopyContents table;
    table.addHeaderRow({QStringLiteral("A\tB")});
    // Tabs and line breaks inside a text are neither quoted nor replaced, so one header and one
    // row come out as three lines.
    table.addDictTuples({{QStringLiteral("line\nbreak")}});
    table.selectAll();
    table.copyTableItems();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A\tB\nline\nbreak\n"));
}

void WidgetTableWidgetCopyContentsTest::numbers_sort_as_numbers()
{
    WidgetTableWidgetCopyContents table;
    table.addHeaderRow({QStringLiteral("Index")});
    // Sorted as texts these would read 1, 10, 2, 9, so the order expected below shows that they
    // are compared as numbers.
    table.addDictTuples({{10}, {2}, {9}, {1}});
    table.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(column(table, 0), (QStringList{"1", "2", "9", "10"}));
    // The cell must still hold an int, not its text, since the sort compares the stored values.
    QCOMPARE(table.item(3, 0)->data(Qt::DisplayRole).userType(), int(QMetaType::Int));
}

void WidgetTableWidgetCopyContentsTest::appending_while_sorted_keeps_tuples_together()
{
    WidgetTableWidgetCopyContents table;
    table.addHeaderRow(
        {QStringLiteral("Index"), QStringLiteral("File ID"), QStringLiteral("Status")});
    // The sort is set before there are rows. A QTableWidget with sorting on may move a row as soon
    // as its sort cell is set, and the row's remaining cells would then land in another tuple.
    table.sortByColumn(1, Qt::AscendingOrder);
    table.addDictTuples({{0, QStringLiteral("c"), QStringLiteral("created")},
                         {1, QStringLiteral("a"), QStringLiteral("created")}});
    // "b" belongs between the two rows already there. Its index 2 must go with it, so the index
    // column reads 1, 2, 0 beside a, b, c.
    table.addDictTuples({{2, QStringLiteral("b"), QStringLiteral("created")}});
    QCOMPARE(column(table, 1), (QStringList{"a", "b", "c"}));
    QCOMPARE(column(table, 0), (QStringList{"1", "2", "0"}));

    // Sorted ascending by a growing index, new rows stay at the bottom.
    WidgetTableWidgetCopyContents byIndex;
    byIndex.addHeaderRow({QStringLiteral("Index"), QStringLiteral("File ID")});
    byIndex.sortByColumn(0, Qt::AscendingOrder);
    // The count passes from 9 to 10, where a sort by text would put 10 right after 1. The names
    // run the other way, from z11 down to z0, so a row with mixed cells shows up at once.
    for (int i = 0; i < 12; ++i) {
        byIndex.addDictTuples({{i, QStringLiteral("z%1").arg(11 - i)}});
        QCOMPARE(byIndex.item(i, 0)->text(), QString::number(i));
        QCOMPARE(byIndex.item(i, 1)->text(), QStringLiteral("z%1").arg(11 - i));
    }
}

void WidgetTableWidgetCopyContentsTest::header_rows_and_resets()
{
    WidgetTableWidgetCopyContents table;
    table.addHeaderRow({});
    QCOMPARE(table.columnCount(), 0);

    fillStatusTable(table, 2);
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Status"));
    // The alignment may carry vertical flags too, so only the horizontal part is compared.
    QCOMPARE(table.horizontalHeaderItem(0)->textAlignment() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignLeft));

    // Drops the rows but keeps the columns and their names, so the next tuples can be added
    // without a new header row, as the copied text shows.
    table.resetRows();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 3);
    table.addDictTuples({{5, QStringLiteral("x"), QStringLiteral("created")}});
    table.selectAll();
    table.copyTableItems();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Index\tFile ID\tStatus\n5\tx\tcreated\n"));

    // Unlike resetRows, this takes the columns away too.
    table.resetTable();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 0);
}

void WidgetTableWidgetCopyContentsTest::selected_rows_each_once()
{
    WidgetTableWidgetCopyContents table;
    fillStatusTable(table, 5);
    table.setCurrentCell(1, 0, QItemSelectionModel::ClearAndSelect);
    // A second cell in row 1 must not make that row appear twice in the result.
    table.setCurrentCell(1, 2, QItemSelectionModel::Select);
    table.setCurrentCell(3, 1, QItemSelectionModel::Select);
    QList<int> rows = table.getSelectedRowIndexes();
    // The order in which the rows are returned is not part of the check, so they are sorted first.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<int>{1, 3}));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
MORVANE_GUI_TEST_MAIN_NO_ICONS(WidgetTableWidgetCopyContentsTest)
#include "WidgetTableWidgetCopyContents_test.moc"
