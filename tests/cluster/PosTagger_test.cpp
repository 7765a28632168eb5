// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosTagger.h"
#include "TestFiles.h"

#include <QtTest>

#include <thread>

namespace {

// Exercises the part-of-speech tagger along the path a text takes: splitting into sentences,
// cutting into tokens, finding each token's entry in the model and choosing the tags. Most tests
// share one tagger, loaded from the real model by initTestCase() before they run. Two others load
// a tiny model from a temporary folder, small enough for its scores to be worked out by hand.
// Further tests cover very long or odd input, stopping midway and use from two threads.
const QString kModel = QStringLiteral(APP_TAGGER_MODEL);

// A model of four tags in which the locally best first tag leads nowhere.
QString writeTinyModel(const QTemporaryDir &dir)
{
    // Each row gives the chances of what follows that tag, and pp stands for the sentence start. A
    // sentence can thus open with x or y, and z then follows x with 0.01 but y with 0.9. No row
    // leads to nn, so it is never reached by a listed step.
    writeFile(dir.filePath("tags.yml"), "pp: { x: 0.5, y: 0.5 }\n"
                                        "x: { z: 0.01, pp: 0.99 }\n"
                                        "y: { z: 0.9, pp: 0.1 }\n"
                                        "z: { pp: 1.0 }\n"
                                        "nn: { pp: 0.5, x: 0.25, y: 0.25 }\n");
    // Counts of each form by tag. One is added to each count in scoring, so "a" weighs 11 as x and
    // 10 as y, and "b" weighs 11 as z.
    writeFile(dir.filePath("words.yml"), "a: { x: 10, y: 9 }\nb: { z: 10 }\nq: { z: 5 }\n");
    // Only the catch-all class is given, with nn as its one tag.
    writeFile(dir.filePath("unknown.yml"), "\"-unknown-\": { nn: 1 }\n");
    writeFile(dir.filePath("abbreviations.txt"), "");
    // Both y and nn become NOUN, so the tests compare fine tag names where the two must be told
    // apart.
    writeFile(dir.filePath("tagmap.txt"), "x X\ny NOUN\nz VERB\nnn NOUN\n");
    return dir.path();
}

// Names are read from the model of the tagger passed in, so the tags must come from that same
// tagger.
QStringList names(const PosTagger &tagger, const std::vector<PosTagger::Tag> &tags)
{
    QStringList found;
    for (const PosTagger::Tag tag : tags) {
        found << tagger.model().tagName(tag);
    }
    return found;
}

// Keeps one entry for each token, in order, so comparing the list also catches a missing or extra
// token.
QStringList coarseOf(const PosTagger::Sentence &sentence)
{
    QStringList tags;
    for (const PosTagger::Token &token : sentence.tokens) {
        tags << token.coarse;
    }
    return tags;
}

} // namespace

class PosTaggerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unknown_word_classes_data();
    void unknown_word_classes();
    void known_forms_first();
    void viterbi_beats_greedy_where_they_differ();
    void impossible_tag_falls_back_to_noun();
    void tokenizer_data();
    void tokenizer();
    void sentence_splitting_data();
    void sentence_splitting();
    void long_runs_of_breaks_and_blanks();
    void hostile_runs_make_bounded_sentences_data();
    void hostile_runs_make_bounded_sentences();
    void tagging_ends_when_asked_between_sentences();
    void byte_order_mark_stays_in_text_not_in_tokens();
    void coarse_tags_of_a_sentence();
    void concurrent_use_gives_same_result();

private:
    // Empty until initTestCase() has filled it; the tests use it without a check.
    std::unique_ptr<PosTagger> tagger;
};

// Qt Test calls this once, ahead of the test functions, and runs none of them if it fails. The
// model is therefore read a single time for all the tests that share it.
void PosTaggerTest::initTestCase()
{
    tagger = std::make_unique<PosTagger>(PosTagger::load(kModel));
}

void PosTaggerTest::unknown_word_classes_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("cls");
    // The shape of a bracket does not matter: square ones here and round ones elsewhere in these
    // tests share the same two classes.
    QTest::newRow("opening bracket") << "["
                                     << "*LRB*";
    QTest::newRow("closing bracket") << ")"
                                     << "*RRB*";
    QTest::newRow("decimal") << "3.5"
                             << "*NUM*";
    // A comma or colon between digits, like a leading minus, leaves the token a number instead of
    // making it a symbol or a hyphenated word.
    QTest::newRow("thousands") << "1,000"
                               << "*NUM*";
    QTest::newRow("negative") << "-12"
                              << "*NUM*";
    QTest::newRow("ratio") << "10:30"
                           << "*NUM*";
    QTest::newRow("ordinal") << "21st"
                             << "*ORD*";
    QTest::newRow("abbreviation") << "DNA"
                                  << "-abr-";
    // Has a hyphen too, but the capitals come first, so it is not classed as -hyp-.
    QTest::newRow("capitals with hyphen") << "IL-6R"
                                          << "-abr-";
    QTest::newRow("hyphenated") << "blorp-zoom"
                                << "-hyp-";
    // Differs from the row above only by its ending, which is what moves it to the adjective
    // class.
    QTest::newRow("hyphenated adjective") << "blorp-zoomic"
                                          << "-hyp-adj-";
    QTest::newRow("symbol") << QString::fromUtf8("±") << "-sym-";
    // Ends in s as well; the capital decides before the ending is looked at.
    QTest::newRow("capitalised") << "Zebrafishes"
                                 << "-cap-";
    // This row and the next four put different endings on one invented stem. The bare stem falls
    // to -unknown-, so the ending alone must account for each class.
    QTest::newRow("ing") << "blorping"
                         << "-ing-";
    QTest::newRow("s") << "blorps"
                       << "-s-";
    QTest::newRow("tion") << "blorpation"
                          << "-tion-";
    QTest::newRow("ly") << "blorply"
                        << "-ly-";
    QTest::newRow("ed") << "blorped"
                        << "-ed-";
    QTest::newRow("other") << "blorp"
                           << "-unknown-";
    // Letters outside the Latin alphabet are still letters, so this is no -sym- like the ± above.
    QTest::newRow("greek") << QString::fromUtf8("βγδ") << "-unknown-";
}

void PosTaggerTest::unknown_word_classes()
{
    QFETCH(QString, token);
    QFETCH(QString, cls);
    // Called on the class and not on the loaded tagger: the spelling alone gives the answer.
    QCOMPARE(PosTagger::unknown_class(token), cls);
}

// Goes through the ways a token finds its entry: as it is spelt, in lower case, by the last part
// of a hyphenated word, and by its unknown-word class.
void PosTaggerTest::known_forms_first()
{
    const TaggerModel &model = tagger->model();
    QCOMPARE(tagger->entry_of(QStringLiteral("the")), model.lookup(QStringLiteral("the")));
    // Capitalised at the start of a sentence: found in lower case.
    QVERIFY(!model.lookup(QStringLiteral("Counted")));
    QCOMPARE(tagger->entry_of(QStringLiteral("Counted")), model.lookup(QStringLiteral("counted")));
    // A hyphenated word with a known last part is scored by that part.
    QCOMPARE(tagger->entry_of(QStringLiteral("blorp-defined")),
             model.lookup(QStringLiteral("defined")));
    // The entries of unknown-word classes are kept in the same model and looked up with the class
    // name as the key.
    QCOMPARE(tagger->entry_of(QStringLiteral("blorping")), model.lookup(QStringLiteral("-ing-")));
    QCOMPARE(tagger->entry_of(QStringLiteral("(")), model.lookup(QStringLiteral("*LRB*")));
}

void PosTaggerTest::viterbi_beats_greedy_where_they_differ()
{
    QTemporaryDir dir;
    const PosTagger tiny = PosTagger::load(writeTinyModel(dir));
    const QStringList tokens{"a", "b"};
    // Greedy takes x for "a" (11 > 10), then z after x is nearly impossible.
    QCOMPARE(names(tiny, tiny.tag_tokens_greedy(tokens)), (QStringList{"x", "z"}));
    // Over the whole sentence y z wins: 0.5 * 10 * 0.9 * 11 against 0.5 * 11 * 0.01 * 11.
    QCOMPARE(names(tiny, tiny.tag_tokens(tokens)), (QStringList{"y", "z"}));
    QCOMPARE(tiny.coarse_tags(tokens, tiny.tag_tokens(tokens)), (QStringList{"NOUN", "VERB"}));
    // No tokens give no tags, not a fallback noun.
    QVERIFY(tiny.tag_tokens({}).empty());
}

// A word whose tags cannot be reached gets nn, and the words after it are still tagged by their
// scores. From nn both x and y have 0.25, so y z scores 0.25 * 10 * 0.9 * 11 = 24.75 against
// 0.3025 for x z.
void PosTaggerTest::impossible_tag_falls_back_to_noun()
{
    QTemporaryDir dir;
    const PosTagger tiny = PosTagger::load(writeTinyModel(dir));
    // z never follows a sentence start, and "q" has no other tag.
    QCOMPARE(names(tiny, tiny.tag_tokens({"q", "a", "b"})), (QStringList{"nn", "y", "z"}));
    QCOMPARE(names(tiny, tiny.tag_tokens_greedy({"q"})), QStringList{"nn"});
    // Here the class offers nn itself, though no listed step leads from the sentence start to it;
    // the outcome is the same noun tag.
    QCOMPARE(names(tiny, tiny.tag_tokens({"unheard"})), QStringList{"nn"});
}

// Tokens are not always slices of the text. Double quotes, curly apostrophes and square brackets
// are rewritten to one standard form, and it is this form that is then looked up in the model.
void PosTaggerTest::tokenizer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    // The cut falls before the n, leaving "Do" and "n't", not "Don" and "'t".
    QTest::newRow("contraction") << "Don't stop." << QStringList{"Do", "n't", "stop", "."};
    QTest::newRow("possessive") << "The cell's wall" << QStringList{"The", "cell", "'s", "wall"};
    QTest::newRow("typographic apostrophe")
        << QString::fromUtf8("the model’s fit") << QStringList{"the", "model", "'s", "fit"};
    QTest::newRow("p value") << "(p < 0.05)" << QStringList{"(", "p", "<", "0.05", ")"};
    // The comma that ends this text is cut off, while the one between digits in 1,000 in the next
    // row stays inside its number.
    QTest::newRow("p value unspaced") << "p<0.05," << QStringList{"p", "<", "0.05", ","};
    QTest::newRow("percent and thousands")
        << "3.5% of 1,000 cells" << QStringList{"3.5", "%", "of", "1,000", "cells"};
    // The same straight character turns into an opening or a closing mark depending on where it
    // stands.
    QTest::newRow("double quotes")
        << "\"quoted\" text" << QStringList{"``", "quoted", "''", "text"};
    QTest::newRow("curly quotes") << QString::fromUtf8("“quoted” text")
                                  << QStringList{"``", "quoted", "''", "text"};
    QTest::newRow("hyphenated") << "well-known results."
                                << QStringList{"well-known", "results", "."};
    // The last stop belongs to the initials and is kept on the token, unlike the stop that ends
    // "Don't stop."
    QTest::newRow("initials") << "U.S. data" << QStringList{"U.S.", "data"};
    QTest::newRow("listed abbreviation") << "Fig. 3 shows" << QStringList{"Fig.", "3", "shows"};
    QTest::newRow("e.g.") << "cells, e.g. HeLa" << QStringList{"cells", ",", "e.g.", "HeLa"};
    QTest::newRow("punctuation") << "Hello, world!" << QStringList{"Hello", ",", "world", "!"};
    QTest::newRow("brackets") << "[see Table 2]" << QStringList{"(", "see", "Table", "2", ")"};
    // The colon after a word is a token of its own; the one between digits stays in the time.
    QTest::newRow("colon") << "Results: 10:30 h" << QStringList{"Results", ":", "10:30", "h"};
    QTest::newRow("ellipsis") << "and so on..." << QStringList{"and", "so", "on", "..."};
    QTest::newRow("greek and accents")
        << QString::fromUtf8("β-values of Müller")
        << QStringList{QString::fromUtf8("β-values"), "of", QString::fromUtf8("Müller")};
    QTest::newRow("empty") << "" << QStringList{};
}

void PosTaggerTest::tokenizer()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QCOMPARE(tagger->tokenizer().tokenize(text), tokens);
}

// The expected sentences are exact slices of the text, with the line breaks inside them kept and
// the white space around them dropped.
void PosTaggerTest::sentence_splitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    // A citation set right after the stop belongs to the sentence it closes, so the boundary comes
    // after the bracket.
    QTest::newRow("citation after the full stop")
        << "It was studied previously.[1-3] Next, we measured the cells. The species.[10] In "
           "all cases (Smith 2001). We saw."
        << QStringList{"It was studied previously.[1-3]", "Next, we measured the cells.",
                       "The species.[10]", "In all cases (Smith 2001).", "We saw."};
    // The same holds after a blank, and even for a bare number: the 8 goes with the sentence
    // before it, not with "Yet".
    QTest::newRow("citation after the blank")
        << "It was studied. [1 - 3] Next, we measured. The fee was paid. 8 Yet some did not."
        << QStringList{"It was studied. [1 - 3]", "Next, we measured.", "The fee was paid. 8",
                       "Yet some did not."};
    // The stop after 2 is followed by a blank and a capital, which would end a sentence elsewhere;
    // the open parenthesis prevents it.
    QTest::newRow("no boundary inside brackets")
        << "Cells grew (see Fig. 2. Panel B) fast. Done."
        << QStringList{"Cells grew (see Fig. 2. Panel B) fast.", "Done."};
    // "2.1." and "Figure 3." stay with the words they label, whereas "Cell culture." is a sentence
    // of its own.
    QTest::newRow("section numbers and figure labels")
        << "2.1. Cell culture. Cells grew. Figure 3. Growth of the cells."
        << QStringList{"2.1. Cell culture.", "Cells grew.", "Figure 3. Growth of the cells."};
    QTest::newRow("genus initials and research abbreviations")
        << "We used D. simulans and E. coli at ca. 30 degrees, approx. 5 h, cf. No. 4 of Ref. "
           "7 and Suppl. Table 1. Done."
        << QStringList{"We used D. simulans and E. coli at ca. 30 degrees, approx. 5 h, cf. No. 4 "
                       "of Ref. 7 and Suppl. Table 1.",
                       "Done."};
    // A single capital with a stop can go either way: "H." runs on into the surname, but "G." ends
    // its sentence because "The" starts a new one. Acronyms such as SUT are not taken for
    // initials.
    QTest::newRow("initial inside a name, acronym at the end")
        << "Suilen H. Alvarado wrote it. It ran on the SUT. Next came the GRF. Then we met G. "
           "The end."
        << QStringList{"Suilen H. Alvarado wrote it.", "It ran on the SUT.", "Next came the GRF.",
                       "Then we met G.", "The end."};
    // The small letter after "Huh?" keeps the sentence open; the capital after "Is it?" does not.
    QTest::newRow("question mark before a small letter")
        << "We show that Huh? is a word. Is it? Yes."
        << QStringList{"We show that Huh? is a word.", "Is it?", "Yes."};
    // Here a single line break does end a sentence. A capital after it is not enough for that, as
    // the next row shows, where "Smith" opens a line in the middle of one.
    QTest::newRow("heading on a line of its own")
        << "Introduction\nCells grow in many media and at many temperatures.\nMethods\nWe "
           "counted them."
        << QStringList{"Introduction", "Cells grow in many media and at many temperatures.",
                       "Methods", "We counted them."};
    QTest::newRow("hard-wrapped lines stay one sentence")
        << "The cells were grown as described by the method of\nSmith and Jones in the year "
           "before.\nThe second sentence follows here."
        << QStringList{"The cells were grown as described by the method of\nSmith and Jones in "
                       "the year before.",
                       "The second sentence follows here."};
    QTest::newRow("figure") << "As shown in Fig. 3, cells grew. Then they died."
                            << QStringList{"As shown in Fig. 3, cells grew.", "Then they died."};
    QTest::newRow("et al., Eq., Dr.")
        << "Smith et al. reported this. It was confirmed (see Eq. 2) by Dr. Jones."
        << QStringList{"Smith et al. reported this.", "It was confirmed (see Eq. 2) by Dr. Jones."};
    QTest::newRow("e.g., i.e., vs.")
        << "Use buffers, e.g. Tris, i.e. a base, vs. Hepes. Done."
        << QStringList{"Use buffers, e.g. Tris, i.e. a base, vs. Hepes.", "Done."};
    // Words that merely end like an abbreviation ("ed.", "al.", "p.") end sentences.
    QTest::newRow("abbreviation endings inside words")
        << "The operators were applied. Later it was natural. A gap. The end."
        << QStringList{"The operators were applied.", "Later it was natural.", "A gap.",
                       "The end."};
    QTest::newRow("numbers")
        << "Values were small (p < 0.05). The rate rose by 3.5% to 1,000 cells."
        << QStringList{"Values were small (p < 0.05).", "The rate rose by 3.5% to 1,000 cells."};
    // The closing quote after the stop stays with the sentence it ends.
    QTest::newRow("quotes") << "He said \"stop.\" Then he left."
                            << QStringList{"He said \"stop.\"", "Then he left."};
    QTest::newRow("line break inside a paragraph")
        << "The first line\ncontinues here. Next."
        << QStringList{"The first line\ncontinues here.", "Next."};
    // A carriage return and line feed together are one break; counted as two they would make an
    // empty line and split the sentence.
    QTest::newRow("windows line break")
        << "The first line\r\ncontinues here." << QStringList{"The first line\r\ncontinues here."};
    QTest::newRow("empty line ends a sentence")
        << "A heading\n\nThe text starts here" << QStringList{"A heading", "The text starts here"};
    // A line holding only blanks counts as empty.
    QTest::newRow("blank line with spaces")
        << "A heading\n  \n\tThe text" << QStringList{"A heading", "The text"};
    QTest::newRow("no final punctuation")
        << "No full stop at the end" << QStringList{"No full stop at the end"};
    QTest::newRow("surrounding white space") << "  \n Padded.  \n" << QStringList{"Padded."};
    QTest::newRow("empty") << "" << QStringList{};
    // White space alone gives no sentences, not one empty sentence.
    QTest::newRow("only white space") << " \n\n \t" << QStringList{};
    QTest::newRow("non-ASCII")
        << QString::fromUtf8("Les résultats β-adrénergiques sont clairs. Die Zellen wuchsen.")
        << QStringList{QString::fromUtf8("Les résultats β-adrénergiques sont clairs."),
                       QString::fromUtf8("Die Zellen wuchsen.")};
    QTest::newRow("question and exclamation")
        << "Why? Because! Yes." << QStringList{"Why?", "Because!", "Yes."};
}

void PosTaggerTest::sentence_splitting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    QStringList found;
    for (const PosTagger::Sentence &s : tagger->sentences(text)) {
        found << s.text;
    }
    QCOMPARE(found, sentences);
}

// Runs of line breaks or blanks cost time in proportion to their length: a
// million of them (megabytes of padding in a real file) split at once.
void PosTaggerTest::long_runs_of_breaks_and_blanks()
{
    // Three runs of a million characters each: carriage returns, blanks, and a mix of four
    // characters repeated 250,000 times.
    const QString text = QStringLiteral("One here.") + QString(1000000, QLatin1Char('\r')) +
                         QStringLiteral("Two here.") + QString(1000000, QLatin1Char(' ')) +
                         QStringLiteral("Three here.") +
                         QStringLiteral("\r\n \t").repeated(250000) + QStringLiteral("Four.");
    QStringList found;
    for (const PosTagger::Sentence &sentence : tagger->sentences(text)) {
        found << sentence.text;
    }
    QCOMPARE(found, (QStringList{"One here.", "Two here.", "Three here.", "Four."}));
}

void PosTaggerTest::hostile_runs_make_bounded_sentences_data()
{
    QTest::addColumn<QString>("text");
    // 240,000 characters in which no stop ends a sentence by itself, since each belongs to an
    // abbreviation.
    QTest::newRow("an abbreviation again and again") << QStringLiteral("Dr. ").repeated(60000);
    QTest::newRow("opening parentheses") << QString(200000, QLatin1Char('('));
    QTest::newRow("quotes and full stops") << QStringLiteral("\". ").repeated(60000);
    // There is no blank to cut at, so whatever exceeds the bound has to be cut inside the word.
    QTest::newRow("one long word") << QString(30000, QLatin1Char('a'));
    // 22 characters repeated 2000 times, 44,000 in all, with blanks but no sentence mark.
    QTest::newRow("words without a full stop")
        << QStringLiteral("cells grow and divide ").repeated(2000);
}

// Texts that kept one growing sentence open (an abbreviation repeated, a run
// of openers) took time in the square of their length, and a text without a
// sentence mark made one sentence of a whole file. Sentences now end within
// a bound, and no character but blanks is lost between them.
void PosTaggerTest::hostile_runs_make_bounded_sentences()
{
    QFETCH(QString, text);
    const std::vector<SentenceSplitter::Span> spans = tagger->split(text);
    QVERIFY(!spans.empty());
    // End of the previous span. Starting at 0 makes the first gap cover whatever precedes the
    // first sentence.
    int end = 0;
    for (const SentenceSplitter::Span &span : spans) {
        // Spans come in order, never overlap and are never empty. One may begin right where the
        // last ended, as it must after a cut inside a word.
        QVERIFY(span.begin >= end && span.end > span.begin);
        QVERIFY(span.end - span.begin <= SentenceSplitter::kLongestSentence);
        // Anything but white space in a gap would be text lost between two sentences.
        QVERIFY(text.midRef(end, span.begin - end).trimmed().isEmpty());
        end = span.end;
    }
    // The loop checks only the gaps before spans, so the tail after the last one is checked here.
    QVERIFY(text.midRef(end).trimmed().isEmpty());
}

// A stop asked for during a long document ends its tagging at the next
// sentence, with the sentences done so far.
void PosTaggerTest::tagging_ends_when_asked_between_sentences()
{
    const QString text = QStringLiteral("The cells grew. ").repeated(1000);
    int asked = 0;
    // The callback is asked before each sentence and returns false to stop. It says yes ten times
    // and no at the eleventh, hence 10 sentences out of 1000 and 11 calls.
    const std::vector<PosTagger::Sentence> done =
        tagger->sentences(text, [&asked] { return ++asked <= 10; });
    QCOMPARE(done.size(), size_t(10));
    QCOMPARE(asked, 11);
}

// The mark must survive in the sentence's text, so that nothing of the input goes missing, but not
// in its first token, where it would make "First" a different word for the lookup.
void PosTaggerTest::byte_order_mark_stays_in_text_not_in_tokens()
{
    const QString text = QChar(0xFEFF) + QStringLiteral("First sentence. Second one.");
    const std::vector<PosTagger::Sentence> found = tagger->sentences(text);
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(found[0].text, QChar(0xFEFF) + QStringLiteral("First sentence."));
    QCOMPARE(found[0].tokens.size(), size_t(3));
    QCOMPARE(found[0].tokens[0].text, QStringLiteral("First"));
    // A text with nothing but the mark has no sentence.
    QVERIFY(tagger->sentences(QString(QChar(0xFEFF))).empty());
}

void PosTaggerTest::coarse_tags_of_a_sentence()
{
    const std::vector<PosTagger::Sentence> found = tagger->sentences(
        QStringLiteral("The cells were counted because they quickly grew. It did not work."));
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(coarseOf(found[0]),
             (QStringList{"DET", "NOUN", "VERB", "VERB", "CONJ", "PRON", "ADV", "VERB", "."}));
    // Only "It did not" is compared; the rest of the sentence is left open.
    QCOMPARE(coarseOf(found[1]).mid(0, 3), (QStringList{"PRON", "VERB", "PRT"}));
    // tag_text() gives the tokens of both sentences in one flat list. The word "to" occurs twice
    // and is PRT before "go" but ADP before "Paris", so the tag depends on the neighbours and not
    // on the word alone.
    const std::vector<PosTagger::Token> all =
        tagger->tag_text(QStringLiteral("We want to go to Paris. The big dogs ran."));
    QStringList flat;
    for (const PosTagger::Token &t : all) {
        flat << t.text + QLatin1Char('/') + t.coarse;
    }
    QCOMPARE(flat, (QStringList{"We/PRON", "want/VERB", "to/PRT", "go/VERB", "to/ADP", "Paris/NOUN",
                                "./.", "The/DET", "big/ADJ", "dogs/NOUN", "ran/VERB", "./."}));
}

// Two threads tag the same text with the one shared tagger, and both must get what a single thread
// got beforehand. A cache or scratch buffer changed during tagging without a lock could break
// this.
void PosTaggerTest::concurrent_use_gives_same_result()
{
    const QString text =
        QStringLiteral("Cells grew in Fig. 2 of the study. They were counted twice, e.g. at noon. ")
            .repeated(200);
    // Writes each token with its tag, so a difference in either shows up in the comparison.
    const auto render = [&] {
        QStringList out;
        for (const PosTagger::Sentence &s : tagger->sentences(text)) {
            for (const PosTagger::Token &t : s.tokens) {
                out << t.text + QLatin1Char('/') + t.coarse;
            }
        }
        return out;
    };
    const QStringList expected = render();
    QStringList first;
    QStringList second;
    // Each thread fills a list of its own, so the results do not collide.
    std::thread a([&] { first = render(); });
    std::thread b([&] { second = render(); });
    // Both threads must end before the lists are read, and before the locals they use by reference
    // go out of scope.
    a.join();
    b.join();
    QCOMPARE(first, expected);
    QCOMPARE(second, expected);
}

// Builds a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(PosTaggerTest)
#include "PosTagger_test.moc"
