// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestMain.h"
#include "WidgetPlosQuery.h"
#include "WidgetPlosQueryBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// A row as the user fills it: logic word, field text, typed text.
struct Row
{
    // May be left empty: fill then sets AND, so a top row can be written as {{}, "Title",
    // "coral"}.
    QString logic;
    // The label the combo shows, not the name used in the query: "Title" here comes out as title
    // in the viewer.
    QString field;
    QString text;
};

// Sets a row through its own widgets, as a user would, so the builder reacts by its normal signals
// and nothing has to be refreshed by hand.
void fill(WidgetPlosQueryBox *box, const Row &row)
{
    box->comboBoxLogic->setCurrentText(row.logic.isEmpty() ? QStringLiteral("AND") : row.logic);
    // findText gives -1 for a label that is not in the list, which would leave the combo with no
    // field chosen, so the label has to match in full.
    box->comboBoxField->setCurrentIndex(box->comboBoxField->findText(row.field));
    box->lineEditQuery->setText(row.text);
}

} // namespace

// Lets a list of rows be stored in a column of the test's data table. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Row>)

class WidgetPlosQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void new_builder_has_one_labelled_row();
    void field_list_with_separator();
    // Qt Test pairs this slot with the next by the _data suffix: it fills the table, then
    // composes_the_examples runs once for each row of it.
    void composes_the_examples_data();
    void composes_the_examples();
    void every_keystroke_rewrites_the_viewer();
    void blank_rows_and_hand_edits();
    void delete_keeps_one_row_and_takes_its_term_away();
    void add_appends_at_the_bottom();
    void new_top_row_keeps_its_logic_combo_but_not_its_word();
};

void WidgetPlosQueryTest::new_builder_has_one_labelled_row()
{
    const WidgetPlosQuery query;
    QCOMPARE(query.rows().size(), 1);
    const WidgetPlosQueryBox *row = query.rows().first();
    // The builder is not shown in this test, so isVisible() would be false for every part.
    // isHidden() still tells which parts were hidden on purpose.
    QVERIFY(!row->label->isHidden());
    QCOMPARE(row->label->text(), QStringLiteral("Query"));
    QVERIFY(row->label->font().bold());
    QVERIFY(row->comboBoxLogic->isHidden());
    QCOMPARE(row->comboBoxLogic->currentText(), QStringLiteral("AND"));
    QCOMPARE(row->comboBoxField->currentText(), QStringLiteral("All Fields"));
    QCOMPARE(row->lineEditQuery->placeholderText(), QStringLiteral("Type your query here"));
    QCOMPARE(query.lineEditQueryViewer->text(), QString());
    QCOMPARE(query.lineEditQueryViewer->placeholderText(),
             QStringLiteral("View or edit queries here"));
    QVERIFY(!row->pushButtonAdd->icon().isNull());
    QVERIFY(!row->pushButtonDel->icon().isNull());
    QCOMPARE(row->layout()->contentsMargins(), QMargins());
}

void WidgetPlosQueryTest::field_list_with_separator()
{
    const WidgetPlosQueryBox row;
    const QComboBox *fields = row.comboBoxField;
    // The separator counts as an item, so the entries after it sit one place further on: Subject
    // is 5, the separator 6, Publication Date 7.
    QCOMPARE(fields->count(), 27);
    QCOMPARE(fields->itemData(6, Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("separator"));
    // The separator carries no query name, unlike the fields around it.
    QVERIFY(!fields->itemData(6).isValid());
    QCOMPARE(fields->itemText(5), QStringLiteral("Subject"));
    QCOMPARE(fields->itemText(7), QStringLiteral("Publication Date"));
    QCOMPARE(fields->itemData(7).toString(), QStringLiteral("publication_date"));
    QCOMPARE(fields->itemText(9), QStringLiteral("DOI (Digital Object Identifier)"));
    // Label and query name can differ widely, so the name has to come from the item data and not
    // be derived from the label.
    QCOMPARE(fields->itemData(9).toString(), QStringLiteral("id"));
    QCOMPARE(fields->itemText(16), QStringLiteral("Figure & Table Captions"));
    QCOMPARE(fields->itemData(16).toString(), QStringLiteral("figure_table_caption"));
    QCOMPARE(fields->itemText(26), QStringLiteral("Volume Number"));
    QCOMPARE(fields->itemData(26).toString(), QStringLiteral("volume"));
}

void WidgetPlosQueryTest::composes_the_examples_data()
{
    // The column names must match the variables named in QFETCH below.
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("viewer");
    QTest::newRow("one term") << QList<Row>{{{}, "Title", "climate change"}}
                              << "(title:\"climate change\")";
    // The spaces around ocean are dropped, and the empty Author row disappears together with its
    // NOT, so no dangling logic word is left.
    QTest::newRow("trimmed, blank skipped")
        << QList<Row>{{{}, "Title", "climate change"},
                      {"AND", "Abstract", "  ocean "},
                      {"NOT", "Author", ""}}
        << "(title:\"climate change\") AND (abstract:\"ocean\")";
    // The body term is the first one written, so its OR is dropped although it comes from the
    // second row.
    QTest::newRow("blank top row")
        << QList<Row>{{{}, "All Fields", ""}, {"OR", "Body", "coral"}} << "(body:\"coral\")";
    QTest::newRow("not") << QList<Row>{{{}, "All Fields", "gene"}, {"NOT", "Title", "review"}}
                         << "(everything:\"gene\") NOT (title:\"review\")";
    QTest::newRow("quotes unescaped")
        << QList<Row>{{{}, "Title", "say \"hi\" (now)"}} << "(title:\"say \"hi\" (now)\")";
    QTest::newRow("field after the separator")
        << QList<Row>{{{}, "Volume Number", "12"}} << "(volume:\"12\")";
}

void WidgetPlosQueryTest::composes_the_examples()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, viewer);
    WidgetPlosQuery query;
    // Starts at 1 because a new builder already has a row: three data rows need two more.
    for (int i = 1; i < rows.size(); ++i) {
        query.add_query_box();
    }
    for (int i = 0; i < rows.size(); ++i) {
        fill(query.rows()[i], rows[i]);
    }
    QCOMPARE(query.lineEditQueryViewer->text(), viewer);
}

void WidgetPlosQueryTest::every_keystroke_rewrites_the_viewer()
{
    WidgetPlosQuery query;
    QSignalSpy changes(query.lineEditQueryViewer, &QLineEdit::textChanged);
    QTest::keyClicks(query.rows().first()->lineEditQuery, QStringLiteral("gene"));
    // One change for each of the four letters. The first recorded text already holds the whole
    // term for "g", so the viewer does not wait for the end of typing.
    QCOMPARE(changes.size(), 4);
    QCOMPARE(changes.first().first().toString(), QStringLiteral("(everything:\"g\")"));
    QCOMPARE(query.lineEditQueryViewer->text(), QStringLiteral("(everything:\"gene\")"));
}

void WidgetPlosQueryTest::blank_rows_and_hand_edits()
{
    WidgetPlosQuery query;
    query.add_query_box();
    WidgetPlosQueryBox *top = query.rows()[0];
    WidgetPlosQueryBox *second = query.rows()[1];
    top->lineEditQuery->setText(QStringLiteral("gene"));
    // Text typed into the viewer stands until a row changes next; the rows do not take it over.
    query.lineEditQueryViewer->setText(QStringLiteral("typed by hand"));
    QCOMPARE(query.lineEditQueryViewer->text(), QStringLiteral("typed by hand"));
    // Changing the logic word of a blank row rewrites the viewer to the same text.
    second->comboBoxLogic->setCurrentText(QStringLiteral("OR"));
    QCOMPARE(query.lineEditQueryViewer->text(), QStringLiteral("(everything:\"gene\")"));
    // Spaces alone count as blank, so the last term goes and the viewer is emptied.
    top->lineEditQuery->setText(QStringLiteral("   "));
    QCOMPARE(query.lineEditQueryViewer->text(), QString());
}

void WidgetPlosQueryTest::delete_keeps_one_row_and_takes_its_term_away()
{
    WidgetPlosQuery query;
    WidgetPlosQueryBox *only = query.rows().first();
    only->pushButtonDel->click();
    // Deletion by deleteLater waits for an event loop, which does not run here, so such events are
    // delivered by hand. A row wrongly scheduled for deletion would be gone after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(query.rows(), QList<WidgetPlosQueryBox *>{only});

    query.add_query_box();
    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion
    // where a plain pointer would dangle.
    QPointer<WidgetPlosQueryBox> second = query.rows()[1];
    only->lineEditQuery->setText(QStringLiteral("gene"));
    fill(second, {"NOT", "Title", "review"});
    second->pushButtonDel->click();
    // The row leaves the list at once, but its object has to outlive the click, as the signal
    // comes from a button inside it.
    QCOMPARE(query.rows().size(), 1);
    QVERIFY(second); // destroyed once control is back in the event loop
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    QCOMPARE(query.lineEditQueryViewer->text(), QStringLiteral("(everything:\"gene\")"));
    // A further edit composes the query again, which shows that the deleted row no longer takes
    // part.
    only->lineEditQuery->setText(QStringLiteral("genes"));
    QCOMPARE(query.lineEditQueryViewer->text(), QStringLiteral("(everything:\"genes\")"));
}

void WidgetPlosQueryTest::add_appends_at_the_bottom()
{
    WidgetPlosQuery query;
    query.add_query_box();
    query.add_query_box();
    const QList<WidgetPlosQueryBox *> before = query.rows();
    before.first()->pushButtonAdd->click();
    const QList<WidgetPlosQueryBox *> after = query.rows();
    QCOMPARE(after.size(), 4);
    // The button of the top row was clicked, yet the new row is not placed beneath it: the earlier
    // three keep their places and the fourth follows them.
    QCOMPARE(after.mid(0, 3), before);
    QVERIFY(after.last()->label->isHidden());
    QVERIFY(!after.last()->comboBoxLogic->isHidden());
}

void WidgetPlosQueryTest::new_top_row_keeps_its_logic_combo_but_not_its_word()
{
    WidgetPlosQuery query;
    query.add_query_box();
    query.rows()[1]->lineEditQuery->setText(QStringLiteral("coral"));
    query.rows()[0]->pushButtonDel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WidgetPlosQueryBox *top = query.rows().first();
    // The row that moves up is not restyled as a first row: it keeps its combo and gets no label.
    QVERIFY(!top->comboBoxLogic->isHidden());
    QVERIFY(top->label->isHidden());
    top->comboBoxLogic->setCurrentText(QStringLiteral("NOT"));
    // NOT is chosen in the visible combo but left out, since no term stands before coral.
    QCOMPARE(query.lineEditQueryViewer->text(), QStringLiteral("(everything:\"coral\")"));
}

MORVANE_GUI_TEST_MAIN(WidgetPlosQueryTest)
#include "WidgetPlosQuery_test.moc"
