// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggerModel.h"
#include "TestFiles.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Exercises TaggerModel at two levels: readStatistics, which hands the entries of one file to a
// callback, and load, which builds the model from a folder. Both report trouble by throwing
// std::runtime_error, so the tests look at the message for the path, the line or the remedy. This
// helper returns that message, or an empty string when the folder loads.
QString loadError(const QString &folder)
{
    try {
        TaggerModel::load(folder);
    } catch (const std::runtime_error &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TaggerModelTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_quoted_keys_and_exponents();
    void damaged_line_is_named();
    void missing_or_damaged_model_names_folder_and_remedy();
    void shipped_model_loads();
};

void TaggerModelTest::reads_quoted_keys_and_exponents()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.yml"));
    // The header and the blank line must produce no entry. The key ":" is quoted because a bare
    // colon would read as the separator, and "'s" carries two tags on one line.
    writeFile(path, "--- #YAML:1.0\n"
                    "\"``\": { ppl: 8735 }\n"
                    "\":\": { pps: 1664 }\n"
                    "\"'s\": { vbz: 1489, pos: 10023 }\n"
                    "plain: { cc: 0.000237618, ls: 6.7891e-05 }\n"
                    "\n"
                    "Caf\xc3\xa9: { nn: 2 }\n");
    QStringList keys;
    QList<double> values;
    TaggerModel::readStatistics(path, [&](std::string_view key, const TaggerModel::Values &v) {
        keys << QString::fromUtf8(key.data(), static_cast<int>(key.size()));
        for (const auto &pair : v) {
            values << pair.second;
        }
    });
    QCOMPARE(keys, (QStringList{"``", ":", "'s", "plain", QString::fromUtf8("Café")}));
    // Seven values from five entries: one each for the first two and the last, two each for "'s"
    // and plain.
    QCOMPARE(values, (QList<double>{8735, 1664, 1489, 10023, 0.000237618, 6.7891e-05, 2}));
}

void TaggerModelTest::damaged_line_is_named()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.yml"));
    for (const QByteArray &bad : {QByteArray("ok: { nn: 1 }\nbroken: { nn: x }\n"),
                                  QByteArray("ok: { nn: 1 }\nno braces\n"),
                                  QByteArray("ok: { nn: 1 }\n\"open: { nn: 1 }\n"),
                                  QByteArray("ok: { nn: 1 }\nempty: { }\n"),
                                  // Counts that would make every tag look alike.
                                  QByteArray("ok: { nn: 1 }\nnan: { nn: nan }\n"),
                                  QByteArray("ok: { nn: 1 }\ninf: { nn: inf }\n"),
                                  QByteArray("ok: { nn: 1 }\nnegative: { nn: -3 }\n"),
                                  QByteArray("ok: { nn: 1 }\nhuge: { nn: 1e300 }\n")}) {
        writeFile(path, bad);
        try {
            TaggerModel::readStatistics(path, [](std::string_view, const TaggerModel::Values &) {});
            // Reached only when nothing was thrown; it shows the text that was wrongly accepted.
            QFAIL(bad.constData());
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path +
                                                          QStringLiteral(" is damaged at line 2")),
                     e.what());
        }
    }
}

void TaggerModelTest::missing_or_damaged_model_names_folder_and_remedy()
{
    QTemporaryDir dir;
    // Only the path is made up here; the folder does not exist yet, so load has nothing to read.
    const QString missing = dir.filePath(QStringLiteral("en_tagger"));
    QString error = loadError(missing);
    QVERIFY2(error.contains(missing) && error.contains(QStringLiteral("liblingua-en-tagger-perl")),
             qPrintable(error));

    QVERIFY(QDir().mkpath(missing));
    // With a readable tags.yml in place, the error has to move on to words.yml, the file still
    // absent.
    writeFile(missing + QStringLiteral("/tags.yml"), "pp: { nn: 1.0 }\nnn: { pp: 1.0 }\n");
    error = loadError(missing);
    QVERIFY2(error.contains(missing + QStringLiteral("/words.yml")) &&
                 error.contains(QStringLiteral("install-deps")),
             qPrintable(error));
}

void TaggerModelTest::shipped_model_loads()
{
    const TaggerModel model = TaggerModel::load(QStringLiteral(APP_TAGGER_MODEL));
    QCOMPARE(model.tagCount(), 44);
    QCOMPARE(model.tagName(model.sentenceEnd), QStringLiteral("pp"));
    const TaggerModel::Entry *the = model.lookup(QStringLiteral("the"));
    QVERIFY(the);
    // Stays 0 if the entry has no "det" tag, and the comparison after the loop then fails.
    float det = 0;
    for (const TaggerModel::TagCount *tc = model.begin(*the); tc != model.end(*the); ++tc) {
        if (model.tagName(tc->tag) == QLatin1String("det")) {
            det = tc->count;
        }
    }
    // Whole numbers of this size are exact in a float, so the count must come through unchanged.
    QCOMPARE(det, 50952.0F);
    QVERIFY(model.lookup(QStringLiteral("-ing-")));
    QVERIFY(model.lookup(QStringLiteral("*NUM*")));
    QVERIFY(model.abbreviations().contains(QStringLiteral("et al.")));
    QVERIFY(model.transition(model.sentenceEnd, static_cast<TaggerModel::Tag>(
                                                    model.tagIndex(QStringLiteral("det")))) > 0.1F);
}

QTEST_GUILESS_MAIN(TaggerModelTest)
#include "TaggerModel_test.moc"
