// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceSplitter.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>

namespace {

void check(UErrorCode status, const char *what)
{
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("The sentence splitter cannot ") + what + ": " +
                                 u_errorName(status));
    }
}

// The text as the break rules see it: a single line break becomes a blank, so
// that only an empty line (or the end of the text) parts paragraphs.
QString joinLines(const QString &text)
{
    QString joined = text;
    const int n = joined.size();
    for (int i = 0; i < n; ++i) {
        if (joined[i] != QLatin1Char('\n') && joined[i] != QLatin1Char('\r')) {
            continue;
        }
        if (joined[i] == QLatin1Char('\r') && i + 1 < n && joined[i + 1] == QLatin1Char('\n')) {
            joined[i] = QLatin1Char(' '); // one line break written as two characters
            ++i;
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
            continue;
        }
        // No empty line up to j: every break before it is a blank, and none of
        // them needs to look ahead again (a run of breaks stays linear).
        for (int k = i; k < j; ++k) {
            if (joined[k] == QLatin1Char('\r')) {
                joined[k] = QLatin1Char(' ');
            }
        }
        joined[i] = QLatin1Char(' ');
        i = j - 1;
    }
    return joined;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0);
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

} // namespace

SentenceSplitter::SentenceSplitter(const QStringList &list) : abbreviations(list)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale english = icu::Locale::createFromName("en@ss=standard");
    std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
        icu::FilteredBreakIteratorBuilder::createInstance(english, status));
    check(status, "load ICU's English abbreviations");
    icu::BreakIterator *rules = icu::BreakIterator::createSentenceInstance(english, status);
    check(status, "load ICU's sentence rules");
    prototype.reset(builder->build(rules, status));
    check(status, "combine the abbreviations with the sentence rules");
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
    const icu::UnicodeString source(reinterpret_cast<const UChar *>(joined.utf16()), joined.size());
    const std::unique_ptr<icu::BreakIterator> breaks(prototype->clone());
    breaks->setText(source);
    int begin = breaks->first();
    int consumed = 0; // text up to here belongs to a span already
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
        // Our abbreviations are not handed to ICU's filter, which matches them
        // at the end of any word ("ed." in "applied."): a break right after
        // one of them as a word of its own is taken back here, unless an empty
        // line stands between.
        static const QRegularExpression emptyLine(QStringLiteral("\\n\\s*\\n"));
        if (!spans.empty() && endsWithAbbreviation(text, spans.back()) &&
            !text.mid(spans.back().end, b - spans.back().end).contains(emptyLine)) {
            spans.back().end = e;
            continue;
        }
        spans.push_back({b, e});
    }
    return spans;
}

bool SentenceSplitter::endsWithAbbreviation(const QString &text, const Span &span) const
{
    const QStringRef sentence = text.midRef(span.begin, span.end - span.begin);
    for (const QString &abbreviation : abbreviations) {
        if (sentence.endsWith(abbreviation)) {
            const int before = span.end - abbreviation.size() - 1;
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
