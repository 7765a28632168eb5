// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManuscriptSections.h"

#include "CorpusNames.h"

#include <QXmlStreamReader>

namespace {

// Where the reader stands, as element depths (0: not inside such an element).
struct Position
{
    int depth = 0;
    int body = 0; // the first body
    bool bodyDone = false;
    int sec = 0;   // the outermost sec under way
    int title = 0; // the title of that sec, while its text is read
    bool titleSeen = false;
    // A heading or paragraph ended: text that follows it without a blank
    // goes on a line of its own ("Introduction" and "Reefs recover ...").
    bool blockEnded = false;
};

// Block elements whose text must not run into what follows.
bool isBlock(const QString &name)
{
    return name == QLatin1String("title") || name == QLatin1String("p") ||
           name == QLatin1String("sec") || name == QLatin1String("list-item") ||
           name == QLatin1String("caption") || name == QLatin1String("label");
}

} // namespace

std::optional<ManuscriptSections::SectionMap> ManuscriptSections::read(const QByteArray &xml)
{
    SectionMap sections([] { return QString(); });
    // An external DTD is never fetched, and an entity only it would declare
    // is left out.
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    Position at;
    QString text;
    QString title;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++at.depth;
            const QString name = reader.qualifiedName().toString().toLower();
            if (!at.body && !at.bodyDone && name == QLatin1String("body")) {
                at.body = at.depth;
            } else if (at.body && !at.sec && name == QLatin1String("sec")) {
                at.sec = at.depth;
                at.titleSeen = false;
                at.blockEnded = false;
                text.clear();
                title.clear();
            } else if (at.sec && !at.titleSeen && name == QLatin1String("title")) {
                at.title = at.depth;
                at.titleSeen = true;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (at.sec && isBlock(reader.qualifiedName().toString().toLower())) {
                at.blockEnded = true;
            }
            if (at.depth == at.title) {
                at.title = 0;
            }
            if (at.depth == at.sec) {
                const QString name = at.titleSeen ? corpus::clean_name(title) : QString();
                if (sections.contains(name) || sections.size() < kMostSections) {
                    sections.assign(name, text);
                } else {
                    // Past the bound a section adds to the untitled text
                    // rather than make a folder of its own.
                    QString &rest = sections[QString()];
                    rest += rest.isEmpty() ? text : QLatin1Char('\n') + text;
                }
                at.sec = 0;
            }
            if (at.depth == at.body) {
                at.body = 0;
                at.bodyDone = true;
            }
            --at.depth;
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements and CDATA are text too; comments are not.
            if (at.sec) {
                const QStringRef more = reader.text();
                if (at.blockEnded && !more.isEmpty() && !text.isEmpty() && !text.back().isSpace() &&
                    !more.front().isSpace()) {
                    text += QLatin1Char('\n');
                }
                at.blockEnded = false;
                text += more;
                if (at.title) {
                    title += more;
                }
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return sections;
}

ManuscriptSections::SectionMap ManuscriptSections::parse(const QByteArray &xml)
{
    std::optional<SectionMap> sections = read(xml);
    return sections ? std::move(*sections) : SectionMap([] { return QString(); });
}
