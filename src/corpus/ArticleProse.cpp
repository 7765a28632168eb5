// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleProse.h"

#include <QSet>
#include <QXmlStreamReader>

namespace {

// A name without a colon comes back unchanged; "mml:math" gives "math".
QString localName(const QString &name)
{
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

// Only the prefix is dropped before the look-up, the case is kept, so callers pass the name in
// lower case: "Fig" would not be found.
bool ArticleProse::left_out(const QString &name)
{
    static const QSet<QString> names{
        QStringLiteral("fig"),
        QStringLiteral("fig-group"),
        QStringLiteral("table-wrap"),
        QStringLiteral("table-wrap-group"),
        QStringLiteral("table"),
        QStringLiteral("supplementary-material"),
        QStringLiteral("disp-formula"),
        QStringLiteral("disp-formula-group"),
        QStringLiteral("inline-formula"),
        QStringLiteral("tex-math"),
        QStringLiteral("math"),
        QStringLiteral("chem-struct-wrap"),
        QStringLiteral("alternatives"),
        QStringLiteral("object-id"),
        QStringLiteral("label"),
        QStringLiteral("graphic"),
        QStringLiteral("inline-graphic"),
        QStringLiteral("media"),
        QStringLiteral("ref-list"),
        QStringLiteral("preformat"),
        QStringLiteral("code"),
    };
    return names.contains(localName(name));
}

bool ArticleProse::block(const QString &name)
{
    static const QSet<QString> names{
        QStringLiteral("p"),
        QStringLiteral("title"),
        QStringLiteral("sec"),
        QStringLiteral("list"),
        QStringLiteral("list-item"),
        QStringLiteral("def-list"),
        QStringLiteral("def-item"),
        QStringLiteral("term"),
        QStringLiteral("def"),
        QStringLiteral("boxed-text"),
        QStringLiteral("disp-quote"),
        QStringLiteral("statement"),
        QStringLiteral("speech"),
        QStringLiteral("speaker"),
        QStringLiteral("verse-group"),
        QStringLiteral("verse-line"),
        QStringLiteral("attrib"),
        QStringLiteral("fn"),
        QStringLiteral("caption"),
        QStringLiteral("abstract"),
        QStringLiteral("body"),
        QStringLiteral("ack"),
        QStringLiteral("app"),
        QStringLiteral("glossary"),
        QStringLiteral("trans-abstract"),
    };
    return names.contains(localName(name));
}

std::optional<QString> ArticleProse::of_first(const QByteArray &xml, const QString &name)
{
    QXmlStreamReader reader(xml);
    // With namespace processing on, a prefix that no declaration covers would be a parse error;
    // here "mml:math" is just a name.
    reader.setNamespaceProcessing(false);
    ArticleProse prose;
    int depth = 0;
    int inside = 0; // the depth of the element read, 0: not in it
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QString element = reader.qualifiedName().toString().toLower();
            // Only the first match sets `inside`. With a sec at depth 3 holding another at depth 4
            // it stays 3, and the inner one is read as part of the outer.
            if (!inside && element == name) {
                inside = depth;
            }
            if (inside) {
                prose.start_element(element);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (inside) {
                prose.end_element(reader.qualifiedName().toString().toLower());
            }
            // `depth` still counts the element closing here, so the two are equal just at the end
            // of the element found; the rest of the document is not read.
            if (depth == inside) {
                return prose.text();
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (inside) {
                prose.characters(reader.text());
            }
            break;
        default:
            break;
        }
    }
    // Reached when no element of that name was read to its end: a parse error gives nothing, a
    // well-formed document an empty string.
    if (reader.hasError()) {
        return std::nullopt;
    }
    return QString();
}

void ArticleProse::start_element(const QString &name)
{
    // Everything below a left-out element is only counted: fig, caption, p goes 1, 2, 3 and back,
    // and text is taken again at 0.
    if (leftOutDepth > 0) {
        ++leftOutDepth;
    } else if (left_out(name)) {
        leftOutDepth = 1;
        // The blank before it counts only if a word follows.
        pendingBlank = false;
        // A pending break is kept, so a paragraph that opens with a formula still stands apart
        // from the one before.
        pendingGap = true;
    } else if (block(name)) {
        // The break is only noted here and written with the next character, so sec, title and p
        // opening in a row give one empty line, and none trails at the end.
        pendingBreak = true;
    }
}

void ArticleProse::end_element(const QString &name)
{
    if (leftOutDepth > 0) {
        // What stood on either side of a formula or a figure does not run
        // together.
        if (--leftOutDepth == 0) {
            pendingGap = true;
        }
    } else if (block(name)) {
        pendingBreak = true;
    }
}

// The pending flags outlast a call, so the result does not depend on how the reader splits the
// text: "a ", then "b" inside an inline element, then "c" in a new p give "a b", an empty line and
// "c".
void ArticleProse::characters(const QStringRef &text)
{
    if (leftOutDepth > 0) {
        return;
    }
    for (const QChar c : text) {
        if (c.isSpace()) {
            pendingBlank = true;
            continue;
        }
        // Where a formula was, a full stop or comma closes up to the word
        // before it ("by 4 %." without its formula is "by 4.").
        const bool closing = c.isPunct() && c != QLatin1Char('(') && c != QLatin1Char('[');
        // Nothing is put before the very first character, which keeps the prose free of leading
        // white space. After that a break outranks a blank, so white space between two paragraphs
        // adds nothing.
        if (!prose.isEmpty()) {
            if (pendingBreak) {
                prose += QStringLiteral("\n\n");
            } else if (pendingBlank || (pendingGap && !closing)) {
                prose += QLatin1Char(' ');
            }
        }
        pendingBreak = false;
        pendingBlank = false;
        pendingGap = false;
        prose += c;
    }
}

void ArticleProse::clear()
{
    prose.clear();
    // A count left over from a part that was broken off would swallow the text of the next one.
    leftOutDepth = 0;
    pendingBlank = false;
    pendingGap = false;
    pendingBreak = false;
}
