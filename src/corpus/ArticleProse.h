// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringRef>

#include <optional>

// The prose of a part of an article's XML (JATS/NLM) as a reader reads it,
// built from the reader's events one at a time. Paragraphs, headings, list
// items, definitions and quotes each become a paragraph of their own,
// separated by an empty line; white space inside a paragraph is folded to
// one blank. What is not prose is left out whole, with everything inside it:
// figures and tables with their identifiers, labels, captions and cells,
// supplementary material, formulas, graphics and media, reference lists, and
// the labels that number sections, lists and footnotes. A researcher who
// clusters what a paper says wants neither caption lists nor table rows.
class ArticleProse
{
public:
    // `name`: the element's qualified name in lower case; a namespace prefix
    // ("mml:math") is ignored.
    void start_element(const QString &name);
    void end_element(const QString &name);
    void characters(const QStringRef &text);

    // The prose so far, without white space at either end.
    const QString &text() const { return prose; }
    bool empty() const { return prose.isEmpty(); }
    // Starts again, as for a new part of the document.
    void clear();

    // The prose of the first element named `name` (lower case) of a
    // document: empty when there is none; nothing when the document does not
    // parse.
    static std::optional<QString> of_first(const QByteArray &xml, const QString &name);

    // True for an element whose content is left out of the prose.
    static bool left_out(const QString &name);
    // True for an element that makes a paragraph of its own.
    static bool block(const QString &name);

private:
    QString prose;
    int leftOutDepth = 0;      // open elements inside the one left out (0: none)
    bool pendingBlank = false; // white space in the text
    bool pendingGap = false;   // an element left out
    bool pendingBreak = false;
};
