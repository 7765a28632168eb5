// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <unicode/uversion.h>

#include <memory>
#include <vector>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

// Splits English text into sentences with ICU's sentence rules and our list of
// abbreviations that end no sentence (Dr., Fig., et al., e.g., ...). A line break inside a
// paragraph does not end a sentence; an empty line does, and so does the
// line break after a heading on a line of its own. Research text's own
// habits are kept together: a citation after the full stop ("...shown.[1-3]",
// "...shown. [4] Next") stays with its sentence, a section number or figure
// label ("2.1.", "Figure 1.") with what it heads, an initial with its name.
// Splitting takes time in proportion to the text's length, whatever it holds.
class SentenceSplitter
{
public:
    struct Span
    {
        int begin; // UTF-16 offsets into the text
        int end;
    };

    // No sentence is longer (UTF-16 units): a longer stretch without a
    // sentence's end is cut at blanks into pieces of at most this length.
    static constexpr int kLongestSentence = 5000;

    explicit SentenceSplitter(const QStringList &abbreviations);
    ~SentenceSplitter();
    SentenceSplitter(SentenceSplitter &&) noexcept;
    SentenceSplitter &operator=(SentenceSplitter &&) noexcept;

    // The spans of the sentences, white space around each one left out.
    // Safe to call from several threads at once.
    std::vector<Span> split(const QString &text) const;
    QStringList sentences(const QString &text) const;

private:
    bool endsWithAbbreviation(const QString &text, const Span &span) const;
    // Where a citation that opens the span [begin, end) ends, when it belongs
    // to the sentence before ("...research. [1 - 3] Next"); else `begin`.
    static int leadingCitationEnd(const QString &text, const Span &previous, int begin, int end);
    // True when the break between `previous` and the span [next, nextEnd)
    // falls inside a sentence.
    // `openDepth`: the brackets `previous` leaves open.
    bool continues(const QString &text, const Span &previous, int openDepth, int next,
                   int nextEnd) const;

    std::unique_ptr<icu::BreakIterator> prototype;
    QStringList abbreviations;
};
