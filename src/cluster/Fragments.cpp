// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fragments.h"

#include "NumberText.h"

#include <QSet>

#include <algorithm>

namespace {

// The punctuation around a token that is no part of it.
QString stripped(const QString &token)
{
    static const QString around = QStringLiteral("()[]{}<>,;:.!?\"'\u2018\u2019\u201C\u201D*");
    int begin = 0;
    int end = token.size();
    while (begin < end && around.contains(token[begin])) {
        ++begin;
    }
    // Stopping at `begin` lets a token of nothing but punctuation come out empty, which of() then
    // skips.
    while (end > begin && around.contains(token[end - 1])) {
        --end;
    }
    return token.mid(begin, end - begin);
}

// Digits from `at` on, at least `least` of them: where they end, or -1.
int digitsEnd(const QString &text, int at, int least)
{
    int end = at;
    while (end < text.size() && text[end].isDigit()) {
        ++end;
    }
    return end - at >= least ? end : -1;
}

// A DOI ("10.1371/...", "doi:10.1371/..."), URL or e-mail address.
bool address(const QString &token)
{
    const int from = token.startsWith(QLatin1String("doi:"), Qt::CaseInsensitive) ? 4 : 0;
    if (token.midRef(from).startsWith(QLatin1String("10."))) {
        // The digits start after "10." and must number at least four. A slash with something
        // behind it has to follow, so "10.1371/x" passes and "10.1371/" does not.
        const int end = digitsEnd(token, from + 3, 4);
        if (end > 0 && end + 1 < token.size() && token[end] == QLatin1Char('/')) {
            return true;
        }
    }
    return token.contains(QLatin1String("://")) ||
           token.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
           (token.contains(QLatin1Char('@')) && token.contains(QLatin1Char('.')));
}

// g001, t002, s1, e3, s2a: the numbered figures, tables, supplements and
// equations of article files.
bool numbered(const QString &word)
{
    // Only lower-case letters match, so callers lower the case first.
    static const QString letters = QStringLiteral("gste");
    if (word.size() < 2 || !letters.contains(word[0])) {
        return false;
    }
    const int end = digitsEnd(word, 1, 1);
    // The end index of at most 5 allows one to four digits after the letter. For "s2a" the digits
    // end at 2 and one lower-case letter may follow; "s12345" ends at 6 and is refused.
    return end > 0 && end <= 5 &&
           (end == word.size() || (end + 1 == word.size() && word[end].isLower()));
}

// Ends with a full stop, question or exclamation mark, perhaps inside
// closing brackets or quotes.
bool endsLikeASentence(const QString &sentence)
{
    static const QString closing = QStringLiteral(")]}\"'\u2019\u201D");
    // Steps back over spaces and closing marks first, so that a sentence ending in a full stop and
    // a bracket still counts.
    int end = sentence.size();
    while (end > 0 && (sentence[end - 1].isSpace() || closing.contains(sentence[end - 1]))) {
        --end;
    }
    return end > 0 && QStringLiteral(".?!").contains(sentence[end - 1]);
}

bool hasLetter(const QString &token)
{
    return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

bool Fragments::identifier_like(const QString &word)
{
    // File types and the words that name them.
    static const QSet<QString> names{
        QStringLiteral("doi"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
        QStringLiteral("pdf"),  QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("csv"),
        QStringLiteral("zip"),  QStringLiteral("png"),  QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("eps"),  QStringLiteral("gif"),
        QStringLiteral("txt"),  QStringLiteral("ppt"),  QStringLiteral("pptx"),
        QStringLiteral("rtf"),  QStringLiteral("mov"),  QStringLiteral("avi"),
        QStringLiteral("mp4"),  QStringLiteral("fig"),  QStringLiteral("figs"),
        QStringLiteral("url"),  QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("www"),
    };
    // Lets an abbreviation such as "fig." match its entry.
    const QString bare = word.endsWith(QLatin1Char('.')) ? word.chopped(1) : word;
    return names.contains(bare) || numbered(bare) || address(bare);
}

// Counts the sentence's tokens in one pass, then tests the reasons in a fixed order: identifiers
// before tables, since a list of supplements has few words too, and tables before short pieces,
// since a row of values would often pass for a heading.
Fragment Fragments::of(const QString &sentence)
{
    int tokens = 0;
    int words = 0;
    int identifiers = 0;
    const int n = sentence.size();
    for (int at = 0; at < n;) {
        while (at < n && sentence[at].isSpace()) {
            ++at;
        }
        const int begin = at;
        while (at < n && !sentence[at].isSpace()) {
            ++at;
        }
        const QString token = stripped(sentence.mid(begin, at - begin));
        // Lone symbols such as "=" count as nothing, and neither does the empty token that
        // trailing spaces leave.
        if (token.isEmpty() || (token.size() == 1 && !token[0].isLetterOrNumber())) {
            continue;
        }
        ++tokens;
        // The lower case is for identifier_like(), which would miss "S1" or "Fig" as written.
        if (address(token) || identifier_like(token.toLower())) {
            ++identifiers;
        } else if (hasLetter(token)) {
            // A number such as "3.5" raises only the token count, and that gap is what the table
            // test measures.
            ++words;
        }
    }
    // A mention of a figure does not make a fragment of prose: "See Fig 2 for the details." has
    // one identifier but four words, and passes on to the other tests.
    if (identifiers > 0 && words < kLeastWords) {
        return Fragment::Identifier;
    }
    // At least 4 tokens, of which fewer than a third are words. "Total 12 15 18" has 1 word in 4
    // tokens, and 3 < 4 makes it a table row; "Mean age 34 41 52" has 2 in 5, and as 6 is not
    // below 5 it falls through to Short.
    if (tokens >= kHeadingWords / 2 && 3 * words < tokens) {
        return Fragment::Table;
    }
    // From eight words on, a missing full stop no longer matters.
    if (words < kLeastWords || (words < kHeadingWords && !endsLikeASentence(sentence))) {
        return Fragment::Short;
    }
    return Fragment::None;
}

QString Fragments::name(Fragment reason)
{
    switch (reason) {
    case Fragment::None:
        // None leaves the switch for the empty string at the end.
        break;
    case Fragment::Identifier:
        return QStringLiteral("identifier");
    case Fragment::Table:
        return QStringLiteral("table");
    case Fragment::Short:
        return QStringLiteral("short");
    case Fragment::FewTerms:
        return QStringLiteral("few terms");
    case Fragment::NoTopic:
        return QStringLiteral("no topic");
    }
    return QString();
}

QString Fragments::summary(const std::vector<Fragment> &reasons)
{
    const int noTopic =
        static_cast<int>(std::count(reasons.begin(), reasons.end(), Fragment::NoTopic));
    // count() includes the sentences of no topic, so they are taken off to avoid naming them
    // twice: 5 reasons with 2 of no topic give "3 fragments and 2 sentences of no topic set
    // aside".
    return summary(count(reasons) - noTopic, noTopic);
}

QString Fragments::summary(int fragments, int noTopic)
{
    const QString pieces = fragments == 1
                               ? QStringLiteral("1 fragment")
                               : QStringLiteral("%1 fragments").arg(NumberText::grouped(fragments));
    const QString far =
        noTopic == 1 ? QStringLiteral("1 sentence of no topic")
                     : QStringLiteral("%1 sentences of no topic").arg(NumberText::grouped(noTopic));
    if (fragments > 0 && noTopic > 0) {
        return QStringLiteral("%1 and %2 set aside").arg(pieces, far);
    }
    if (fragments > 0 || noTopic > 0) {
        // Exactly one of the two numbers is above zero here, so the wording for the other, zero
        // one is never shown.
        return QStringLiteral("%1 set aside").arg(fragments > 0 ? pieces : far);
    }
    return QString();
}

int Fragments::count(const std::vector<Fragment> &reasons)
{
    return static_cast<int>(std::count_if(reasons.begin(), reasons.end(),
                                          [](Fragment f) { return f != Fragment::None; }));
}
