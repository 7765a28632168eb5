// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tokenizer.h"

namespace {

// Characters that always stand as tokens of their own.
bool isSplitPunctuation(QChar c)
{
    switch (c.unicode()) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ',':
    case ';':
    case '!':
    case '?':
    case '"':
    case '<':
    case '>':
    case '=':
    case '%':
    case '$':
    case '#':
    case '+':
    case '*':
    case '|':
    case 0x2018: // quotation marks
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2026: // ellipsis
    case 0x00B1: // plus-minus
    case 0x00D7: // multiplication sign
    case 0x2264:
    case 0x2265:
        return true;
    default:
        return false;
    }
}

// Gives the token for one split-off character. `opening` matters only for the straight double
// quote, since the curly ones show their own direction. Square and curly brackets become round
// ones, and a character without a case here stands for itself.
QString quoteToken(QChar c, bool opening)
{
    switch (c.unicode()) {
    case '"':
        return opening ? QStringLiteral("``") : QStringLiteral("''");
    case 0x201C:
        return QStringLiteral("``");
    case 0x201D:
        return QStringLiteral("''");
    case 0x2018:
        return QStringLiteral("`");
    case 0x2019:
        return QStringLiteral("'");
    case 0x2026:
        return QStringLiteral("...");
    case '(':
    case '[':
    case '{':
        return QStringLiteral("(");
    case ')':
    case ']':
    case '}':
        return QStringLiteral(")");
    default:
        return QString(c);
    }
}

// Only ASCII digits count, whereas QChar::isDigit would also take the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A colon or full stop between digits (3.5, 10:30) stays inside the number.
bool innerNumberMark(const QString &text, int i)
{
    // The bounds are tested first, so a mark at either end of the text gives false without a read
    // outside it.
    return i > 0 && i + 1 < text.size() && isDigit(text[i - 1]) && isDigit(text[i + 1]);
}

// Compared without regard to case. No two of these can end the same piece, so their order does not
// matter.
const char *const kContractions[] = {"n't", "'s", "'re", "'ve", "'ll", "'d", "'m"};

} // namespace

Tokenizer::Tokenizer(const QStringList &list)
{
    // An entry without a space is its own last part and goes in whole.
    for (const QString &abbreviation : list) {
        // Multi-word entries ("et al.") contribute their last word.
        abbreviations.insert(abbreviation.section(QLatin1Char(' '), -1));
    }
}

// Decides whether a final full stop stays on the word. A listed abbreviation must match exactly,
// case and stop included; for other words the pattern of letters and dots decides.
bool Tokenizer::isAbbreviation(const QString &word) const
{
    if (abbreviations.contains(word)) {
        return true;
    }
    // Initials and dotted abbreviations: "U.S.", "J.", "e.g."
    if (word.size() < 2 || !word.endsWith(QLatin1Char('.'))) {
        return false;
    }
    bool letterBeforeEachDot = true;
    for (int i = 0; i < word.size(); ++i) {
        if (word[i] == QLatin1Char('.') && (i == 0 || !word[i - 1].isLetter())) {
            letterBeforeEachDot = false;
        }
    }
    // One letter with its dot passes by its size, and longer words need two dots: "J." and "U.S."
    // pass, while "end." has a single dot in four characters and does not.
    return letterBeforeEachDot && (word.size() == 2 || word.count(QLatin1Char('.')) >= 2);
}

// Cuts at white space and at U+FEFF, and hands each run between them to splitWord, which appends
// its tokens in reading order.
QStringList Tokenizer::tokenize(const QString &sentence) const
{
    QStringList tokens;
    int start = -1;
    // Goes one step past the last character, where the end counts as a space, so that a word at
    // the very end is handed over too.
    for (int i = 0; i <= sentence.size(); ++i) {
        const bool space =
            i == sentence.size() || sentence[i].isSpace() || sentence[i] == QChar(0xFEFF);
        if (space && start >= 0) {
            splitWord(sentence.mid(start, i - start), tokens);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return tokens;
}

// Takes tokens off the front of its own copy of the word, then off the back, then cuts up what is
// left. "(don't)" gives "(" first, ")" for the tail, and "do" and "n't" from the middle.
void Tokenizer::splitWord(QString word, QStringList &out) const
{
    // A typographic apostrophe inside a word is an apostrophe: model’s, don’t.
    for (int i = 1; i + 1 < word.size(); ++i) {
        // Done before any splitting: U+2019 is split punctuation and would cut the word in two,
        // and the contraction table knows only the straight apostrophe. The first and last
        // characters are left alone, so a closing quote stays one.
        if (word[i] == QChar(0x2019) && word[i - 1].isLetter() && word[i + 1].isLetter()) {
            word[i] = QLatin1Char('\'');
        }
    }
    // Leading punctuation.
    while (!word.isEmpty() && (isSplitPunctuation(word[0]) || word[0] == QLatin1Char('\''))) {
        if (word[0] == QLatin1Char('\'') && word.size() > 1) {
            // 'tis, '90s: a leading apostrophe belongs to the word unless it opens a quote.
            if (word[1].isLetter() && word.size() > 2 &&
                word.compare(QLatin1String("'em"), Qt::CaseInsensitive) != 0) {
                out << QStringLiteral("`");
                word.remove(0, 1);
                continue;
            }
            break;
        }
        out << quoteToken(word[0], true);
        word.remove(0, 1);
    }

    // Trailing punctuation, collected in reverse.
    QStringList tail;
    // Each pass takes one token off the end and puts it in front of the tail, which keeps reading
    // order: "end.)" yields ")" and then "." before it.
    while (!word.isEmpty()) {
        const QChar last = word.back();
        if (isSplitPunctuation(last)) {
            tail.prepend(quoteToken(last, false));
            word.chop(1);
        } else if (word.endsWith(QLatin1String("..."))) {
            // Tested ahead of the single full stop, which would take the three dots one at a time.
            tail.prepend(QStringLiteral("..."));
            word.chop(3);
        } else if (last == QLatin1Char(':') || last == QLatin1Char('\'')) {
            tail.prepend(last == QLatin1Char('\'') ? QStringLiteral("''") : QStringLiteral(":"));
            word.chop(1);
        } else if (last == QLatin1Char('.') && word.size() > 1 && !isAbbreviation(word)) {
            // The abbreviation test is repeated on each pass, so "U.S.," first loses its comma and
            // then keeps its stops.
            tail.prepend(QStringLiteral("."));
            word.chop(1);
        } else if (last == QLatin1Char('.') && word.size() == 1) {
            tail.prepend(QStringLiteral("."));
            word.chop(1);
        } else {
            break;
        }
    }

    // Split off symbols inside the word (p<0.05, a=b), keeping number marks (1,000 10:30).
    int start = 0;
    QStringList middle;
    for (int i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        // A comma or colon is cut out unless it has a digit on both sides: "1,000" stays whole and
        // "a,b" gives three pieces. Other split characters are cut wherever they stand, so
        // "p<0.05" gives "p", "<" and "0.05".
        const bool separate = (c == QLatin1Char(',') || c == QLatin1Char(':'))
                                  ? !innerNumberMark(word, i)
                                  : isSplitPunctuation(c);
        if (separate) {
            // Two marks side by side have nothing between them, and no empty piece is added.
            if (i > start) {
                middle << word.mid(start, i - start);
            }
            // Leading double quotes are gone by now, so a straight one found here has i above 0
            // and becomes a closing quote.
            middle << quoteToken(c, i == 0);
            start = i + 1;
        }
    }
    if (start < word.size()) {
        middle << word.mid(start);
    }

    // Contractions at the end of the last piece.
    if (!middle.isEmpty()) {
        QString &piece = middle.back();
        for (const char *contraction : kContractions) {
            const QString ending = QString::fromLatin1(contraction);
            // The piece must be longer than the ending, so a piece that is just "'s" stays whole
            // and no empty token arises.
            if (piece.size() > ending.size() && piece.endsWith(ending, Qt::CaseInsensitive)) {
                const QString split = piece.right(ending.size());
                piece.chop(ending.size());
                middle << split;
                // Needed as well as quick: the append may have moved the list's storage, so
                // `piece` must not be touched again.
                break;
            }
        }
    }
    out << middle << tail;
}
