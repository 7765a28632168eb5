// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceSplitter.h"

#include "Fail.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>

namespace {

void check(UErrorCode status, const char *what)
{
    if (U_FAILURE(status)) {
        fail(QStringLiteral("The sentence splitter cannot %1: %2")
                 .arg(QLatin1String(what), QLatin1String(u_errorName(status))));
    }
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The trimmed text of the line [begin, end).
QStringRef trimmedLine(const QString &text, int begin, int end)
{
    return text.midRef(begin, end - begin).trimmed();
}

// A heading on a line of its own: a short line without final punctuation that
// opens a block (the text's first line, or after a finished sentence) and is
// followed by a line starting with a capital or a digit, clearly longer than
// it or the last of its paragraph. Hard-wrapped lines are about as long as
// the next one and do not count.
bool isHeadingLine(const QStringRef &line, const QStringRef &previous, const QStringRef &next,
                   bool nextEndsParagraph)
{
    constexpr int kLongestHeading = 80;
    constexpr int kLongestBeforeLastLine = 40;
    if (line.isEmpty() || line.size() > kLongestHeading || next.isEmpty()) {
        return false;
    }
    const QChar last = line.back();
    if (!last.isLetterOrNumber() && last != QLatin1Char(')') && last != QLatin1Char(']')) {
        return false;
    }
    const QChar first = next.front();
    if (!first.isUpper() && !first.isDigit()) {
        return false;
    }
    if (!previous.isEmpty()) {
        static const QString finals = QStringLiteral(".!?:\"')]\u201D\u2019");
        if (!finals.contains(previous.back())) {
            return false;
        }
    }
    return 4 * line.size() <= 3 * next.size() ||
           (nextEndsParagraph && line.size() <= kLongestBeforeLastLine);
}

// The text as the break rules see it: a single line break becomes a blank, so
// that only an empty line (or the end of the text) parts paragraphs; the line
// break after a heading on a line of its own stays and ends it.
QString joinLines(const QString &text)
{
    QString joined = text;
    const int n = joined.size();
    int lineBegin = 0;
    QStringRef previousLine; // in the same paragraph; empty at its start
    for (int i = 0; i < n; ++i) {
        if (!isLineBreak(joined[i])) {
            continue;
        }
        const int lineEnd = i;
        if (joined[i] == QLatin1Char('\r') && i + 1 < n && joined[i + 1] == QLatin1Char('\n')) {
            ++i; // one line break written as two characters
        }
        // Look for a second line break with only blanks between.
        int j = i + 1;
        while (j < n && (joined[j] == QLatin1Char(' ') || joined[j] == QLatin1Char('\t') ||
                         joined[j] == QLatin1Char('\r'))) {
            ++j;
        }
        if (j < n && joined[j] == QLatin1Char('\n')) {
            i = j; // an empty line: keep its breaks
            while (i + 1 < n && joined[i + 1].isSpace()) {
                ++i;
            }
            lineBegin = i + 1;
            previousLine = QStringRef();
            continue;
        }
        // The next line, and whether an empty line (or the end) follows it.
        int nextEnd = i + 1;
        while (nextEnd < n && !isLineBreak(text[nextEnd])) {
            ++nextEnd;
        }
        int after = nextEnd;
        while (after < n && text[after].isSpace() && text[after] != QLatin1Char('\n')) {
            ++after;
        }
        const bool nextEndsParagraph =
            after >= n || (after + 1 < n && [&] {
                int k = after + 1;
                while (k < n && (text[k] == QLatin1Char(' ') || text[k] == QLatin1Char('\t') ||
                                 text[k] == QLatin1Char('\r'))) {
                    ++k;
                }
                return k >= n || text[k] == QLatin1Char('\n');
            }());
        const QStringRef line = trimmedLine(text, lineBegin, lineEnd);
        const bool heading =
            isHeadingLine(line, previousLine, trimmedLine(text, i + 1, nextEnd), nextEndsParagraph);
        previousLine = line;
        lineBegin = i + 1;
        // No empty line up to j: every break before it is a blank (a heading's
        // own break stays), and none of them needs to look ahead again.
        for (int k = lineEnd; k < j; ++k) {
            if (isLineBreak(joined[k])) {
                joined[k] = QLatin1Char(' ');
            }
        }
        if (heading) {
            joined[lineEnd] = QLatin1Char('\n');
        }
        i = j - 1;
    }
    return joined;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0);
}

bool isClosingQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QChar(0x201D) ||
           c == QChar(0x2019);
}

// A citation in brackets may follow a sentence's full stop ("...shown.[1-3]
// Next"): the sentence rules break after the opening bracket. When a span
// ends with an opening bracket whose closer follows within a short citation's
// length on the same line, the span runs to that closer. Returns the new end,
// or `end` itself.
int pastCitation(const QString &text, int end)
{
    constexpr int kLongestCitation = 40;
    const QChar open = text[end - 1];
    if (open != QLatin1Char('[') && open != QLatin1Char('(')) {
        return end;
    }
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char(')');
    const int limit = std::min(static_cast<int>(text.size()), end + kLongestCitation);
    for (int i = end; i < limit; ++i) {
        if (text[i] == close) {
            return i + 1;
        }
        if (text[i] == open || text[i] == QLatin1Char('\n')) {
            break;
        }
    }
    return end;
}

bool opens(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[');
}

bool closes(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']');
}

// The brackets and parentheses left open after [begin, end), starting with
// `depth` open.
int openBrackets(const QString &text, int begin, int end, int depth)
{
    for (int i = begin; i < end; ++i) {
        depth += opens(text[i]) ? 1 : (closes(text[i]) && depth > 0 ? -1 : 0);
    }
    return depth;
}

// True when the span [next, nextEnd) closes one of `depth` open brackets or
// parentheses: no boundary falls inside brackets. Looks no further than the
// longest sentence, so that a run of openers costs no more than its length.
bool closesBracket(const QString &text, int depth, int next, int nextEnd)
{
    const int limit = std::min(nextEnd, next + SentenceSplitter::kLongestSentence);
    for (int i = next; i < limit && depth > 0; ++i) {
        depth += opens(text[i]) ? 1 : (closes(text[i]) ? -1 : 0);
        if (depth == 0) {
            return true;
        }
    }
    return false;
}

// The spans with every one longer than the longest sentence cut into pieces,
// each at the last blank before the bound where there is one: a text without
// sentence marks (a table, a list of numbers) must not make one sentence of
// a whole file.
std::vector<SentenceSplitter::Span> bounded(const QString &text,
                                            std::vector<SentenceSplitter::Span> spans)
{
    constexpr int kLongest = SentenceSplitter::kLongestSentence;
    if (std::none_of(spans.begin(), spans.end(), [](const SentenceSplitter::Span &span) {
            return span.end - span.begin > kLongest;
        })) {
        return spans;
    }
    std::vector<SentenceSplitter::Span> cut;
    for (const SentenceSplitter::Span &span : spans) {
        int begin = span.begin;
        while (span.end - begin > kLongest) {
            int end = begin + kLongest;
            int blank = end;
            while (blank > begin + kLongest / 2 && !text[blank].isSpace()) {
                --blank;
            }
            if (text[blank].isSpace()) {
                end = blank;
            }
            // No piece ends inside a surrogate pair.
            if (text[end - 1].isHighSurrogate()) {
                --end;
            }
            int trimmedEnd = end;
            while (trimmedEnd > begin && text[trimmedEnd - 1].isSpace()) {
                --trimmedEnd;
            }
            if (trimmedEnd > begin) {
                cut.push_back({begin, trimmedEnd});
            }
            begin = end;
            while (begin < span.end && text[begin].isSpace()) {
                ++begin;
            }
        }
        if (begin < span.end) {
            cut.push_back({begin, span.end});
        }
    }
    return cut;
}

} // namespace

SentenceSplitter::SentenceSplitter(const QStringList &list) : abbreviations(list)
{
    // ICU's plain English rules. Its own abbreviation filter ("@ss=standard")
    // matches an abbreviation at the end of any word ("SUT." for "T."), so all
    // abbreviations, the common English ones among them, go through our own
    // check, which wants them as words of their own.
    UErrorCode status = U_ZERO_ERROR;
    prototype.reset(
        icu::BreakIterator::createSentenceInstance(icu::Locale::createFromName("en"), status));
    check(status, "load ICU's sentence rules");
}

SentenceSplitter::~SentenceSplitter() = default;
SentenceSplitter::SentenceSplitter(SentenceSplitter &&) noexcept = default;
SentenceSplitter &SentenceSplitter::operator=(SentenceSplitter &&) noexcept = default;

std::vector<SentenceSplitter::Span> SentenceSplitter::split(const QString &text) const
{
    std::vector<Span> spans;
    if (text.isEmpty()) {
        return spans;
    }
    const QString joined = joinLines(text);
    // Read in place: no copy of a large text.
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(joined.utf16()),
                                    joined.size());
    const std::unique_ptr<icu::BreakIterator> breaks(prototype->clone());
    breaks->setText(source);
    int begin = breaks->first();
    int consumed = 0;  // text up to here belongs to a span already
    int openDepth = 0; // brackets the last span leaves open
    for (int end = breaks->next(); end != icu::BreakIterator::DONE;
         begin = end, end = breaks->next()) {
        int b = std::max(begin, consumed);
        int e = std::max(end, b);
        while (b < e && isBlank(text[b])) {
            ++b;
        }
        while (e > b && isBlank(text[e - 1])) {
            --e;
        }
        // A span of nothing but a byte-order mark holds no sentence.
        if (e <= b || (e - b == 1 && text[b] == QChar(0xFEFF))) {
            continue;
        }
        e = pastCitation(text, e);
        consumed = e;
        if (!spans.empty() &&
            !joined.midRef(spans.back().end, b - spans.back().end).contains('\n')) {
            Span &previous = spans.back();
            const int citationEnd = leadingCitationEnd(text, previous, b, e);
            if (citationEnd > b) {
                // The citation goes with the sentence it follows.
                openDepth = openBrackets(text, previous.end, citationEnd, openDepth);
                previous.end = citationEnd;
                b = citationEnd;
                while (b < e && isBlank(text[b])) {
                    ++b;
                }
                if (b >= e) {
                    continue;
                }
            } else if (previous.end - previous.begin < kLongestSentence &&
                       continues(text, previous, openDepth, b, e)) {
                openDepth = openBrackets(text, previous.end, e, openDepth);
                previous.end = e;
                continue;
            }
        }
        spans.push_back({b, e});
        openDepth = openBrackets(text, b, e, 0);
    }
    return bounded(text, std::move(spans));
}

int SentenceSplitter::leadingCitationEnd(const QString &text, const Span &previous, int begin,
                                         int end)
{
    // Only after a sentence's final mark, possibly closed by a quote.
    constexpr int kMostQuotes = 3; // a run of quotes longer than this closes no sentence
    int last = previous.end - 1;
    while (last > previous.begin && last >= previous.end - kMostQuotes &&
           isClosingQuote(text[last])) {
        --last;
    }
    const QChar mark = text[last];
    if (mark != QLatin1Char('.') && mark != QLatin1Char('!') && mark != QLatin1Char('?')) {
        return begin;
    }
    const QStringRef start = text.midRef(begin, end - begin);
    // A bracketed citation: "[12]", "[1 - 3]", "[4, 7-9]".
    static const QRegularExpression bracketed(QStringLiteral(
        "^\\[\\s*\\d+[a-z]?(?:\\s*[-\u2013\u2014,;]\\s*\\d+[a-z]?)*\\s*\\](?=\\s|$)"));
    // A footnote number written on the line: "fee. 8 Yet".
    static const QRegularExpression footnote(QStringLiteral("^\\d{1,3}(?=\\s+\\p{Lu}\\p{Ll})"));
    for (const QRegularExpression *pattern : {&bracketed, &footnote}) {
        const QRegularExpressionMatch match = pattern->match(start);
        if (match.hasMatch()) {
            return begin + match.capturedLength();
        }
    }
    return begin;
}

bool SentenceSplitter::continues(const QString &text, const Span &previous, int openDepth, int next,
                                 int nextEnd) const
{
    if (closesBracket(text, openDepth, next, nextEnd)) {
        return true;
    }
    // Our abbreviations are not handed to ICU's filter, which matches them at
    // the end of any word ("ed." in "applied."): a break right after one of
    // them as a word of its own is taken back here.
    if (endsWithAbbreviation(text, previous)) {
        return true;
    }
    const QStringRef sentence = text.midRef(previous.begin, previous.end - previous.begin);
    // A number or label alone ("2.", "2.1.", "Figure 1.") heads what follows.
    static const QRegularExpression label(QStringLiteral(
        "^(?:\\d+(?:\\.\\d+)*\\.?|(?:Figure|Fig\\.|Table|Section|Box|Appendix|Supplementary "
        "(?:Figure|Table)|Scheme|Chart)\\s+[A-Z]?\\d+[A-Za-z]?\\.?)$"));
    constexpr int kLongestLabel = 40;
    if (sentence.size() <= kLongestLabel && label.match(sentence).hasMatch()) {
        return true;
    }
    // "Huh? is a word": a question or exclamation mark before a small letter.
    const QChar mark = sentence.back();
    if ((mark == QLatin1Char('?') || mark == QLatin1Char('!')) && text[next].isLower()) {
        return true;
    }
    // An initial inside a name: "Suilen H. Alvarado".
    static const QRegularExpression initial(
        QStringLiteral("(?:^|\\s)\\p{Lu}\\p{Ll}+\\s+\\p{Lu}\\.$"));
    static const QRegularExpression name(QStringLiteral("^\\p{Lu}\\p{Ll}+\\b"));
    constexpr int kNameTail = 40; // enough for a first name and its initial
    const int tail = std::min(kNameTail, sentence.size());
    return initial.match(sentence.right(tail)).hasMatch() &&
           name.match(text.midRef(next, std::min(kNameTail, text.size() - next))).hasMatch();
}

bool SentenceSplitter::endsWithAbbreviation(const QString &text, const Span &span) const
{
    constexpr int kLongestAbbreviation = 40;
    const int from = std::max(span.begin, span.end - kLongestAbbreviation);
    const QStringRef sentence = text.midRef(from, span.end - from);
    for (const QString &abbreviation : abbreviations) {
        if (sentence.endsWith(abbreviation)) {
            const int before = span.end - static_cast<int>(abbreviation.size()) - 1;
            if (before < span.begin || !text[before].isLetterOrNumber()) {
                return true;
            }
        }
    }
    return false;
}

QStringList SentenceSplitter::sentences(const QString &text) const
{
    QStringList found;
    for (const Span &span : split(text)) {
        found << text.mid(span.begin, span.end - span.begin);
    }
    return found;
}
