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

// Splits English text into sentences with ICU's sentence rules, its English
// abbreviation suppressions and our own list of abbreviations that end no
// sentence in scientific text (Fig., et al., e.g., ...). A line break inside a
// paragraph does not end a sentence; an empty line does.
class SentenceSplitter
{
public:
    struct Span
    {
        int begin; // UTF-16 offsets into the text
        int end;
    };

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

    std::unique_ptr<icu::BreakIterator> prototype;
    QStringList abbreviations;
};
