// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvReader.h"
#include "CsvTable.h"

#include <QtTest>

// Checks that records written by CsvTable::record come back unchanged from CsvTable::parse, and
// that CsvReader gives the same records when it reads them from a device in pieces. The fields
// tried hold commas, quotes, line breaks, nothing at all or letters beyond ASCII, where quoting
// and splitting most easily go wrong. A last record without a line end is read both ways, kept and
// dropped.
class CsvTableTest : public QObject
{
    Q_OBJECT

private slots:
    void fields_survive_the_round_trip_data();
    void fields_survive_the_round_trip();
    void quoting_as_written();
    void torn_last_record();
    void a_reader_reads_as_parse_does_piece_by_piece();
};

void CsvTableTest::fields_survive_the_round_trip_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << QStringList{"1", "a_b.txt", "text"};
    QTest::newRow("comma") << QStringList{"Cells, tissues, and organs", "x"};
    QTest::newRow("quotes") << QStringList{"the \"so-called\" effect", "\""};
    QTest::newRow("line breaks") << QStringList{"one\ntwo", "three\r\nfour", "\r"};
    // Three empty fields must come back as three, not as one empty field or no record.
    QTest::newRow("empty fields") << QStringList{"", "", ""};
    QTest::newRow("not ASCII") << QStringList{QString::fromUtf8("Ærø, naïve – “quoted”"), "β"};
}

void CsvTableTest::fields_survive_the_round_trip()
{
    QFETCH(QStringList, fields);
    // The record under test stands between two plain ones. A quote left open or a line break taken
    // for a record's end would change the count of three or spoil the last row.
    const QByteArray table = CsvTable::record({"h1", "h2"}) + CsvTable::record(fields) +
                             CsvTable::record({"last", "row"});
    const std::vector<QStringList> read = CsvTable::parse(table);
    QCOMPARE(read.size(), size_t(3));
    QCOMPARE(read[1], fields);
    QCOMPARE(read[2], (QStringList{"last", "row"}));
}

void CsvTableTest::quoting_as_written()
{
    // A space alone needs no quotes, while a comma, a quote or a line break does. Quotes inside a
    // field are doubled, and the record ends in CR LF.
    QCOMPARE(CsvTable::record({"a", "b c", "d,e", "say \"hi\"", "x\ny"}),
             QByteArray("a,b c,\"d,e\",\"say \"\"hi\"\"\",\"x\ny\"\r\n"));
    // Bare LF line ends read as well.
    QCOMPARE(CsvTable::parse("a,b\nc,d\n"), (std::vector<QStringList>{{"a", "b"}, {"c", "d"}}));
}

void CsvTableTest::torn_last_record()
{
    const QByteArray torn = "id,name\r\n1,first\r\n2,sec";
    // With true, a record without its line end is dropped: the header and "1,first" remain. The
    // next line leaves the argument out and gets the cut record as it stands.
    QCOMPARE(CsvTable::parse(torn, true).size(), size_t(2));
    QCOMPARE(CsvTable::parse(torn).back(), (QStringList{"2", "sec"}));
    // A quoted line break inside the torn record does not end it.
    QCOMPARE(CsvTable::parse("id\r\n\"open\nstill", true).size(), size_t(1));
}

// Read from a device a few bytes at a time, a table gives the records the
// whole bytes give, however the pieces cut its quotes and line ends.
void CsvTableTest::a_reader_reads_as_parse_does_piece_by_piece()
{
    const QByteArray table = CsvTable::record({"h1", "h2", "h3"}) +
                             CsvTable::record({"the \"so-called\" effect", "\"", ""}) +
                             CsvTable::record({"one\ntwo", "three\r\nfour", "\r"}) +
                             QByteArray("bare,lf,end\n\"\"\"\",x,\r\n") +
                             CsvTable::record({QString::fromUtf8("Ærø – “q”"), "β", "d,e"}) +
                             QByteArray("torn,last");
    // A piece of one byte cuts between CR and LF, inside doubled quotes and inside letters of
    // several UTF-8 bytes; 4096 takes the whole table at once.
    for (const qint64 piece : {1, 2, 3, 5, 8, 4096}) {
        QBuffer buffer;
        buffer.setData(table);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        CsvReader reader(buffer, piece);
        std::vector<QStringList> read;
        while (std::optional<QStringList> record = reader.next()) {
            read.push_back(*record);
        }
        QCOMPARE(read, CsvTable::parse(table));
        // next() gives nothing at the end of the records, so failed() is asked afterwards to rule
        // out a read error.
        QVERIFY(!reader.failed());
    }
    QBuffer empty;
    QVERIFY(empty.open(QIODevice::ReadOnly));
    // An empty device holds no record, not one record with an empty field.
    QVERIFY(!CsvReader(empty).next());
}

QTEST_APPLESS_MAIN(CsvTableTest)
#include "CsvTable_test.moc"
