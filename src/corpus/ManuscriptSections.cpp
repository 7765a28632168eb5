// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManuscriptSections.h"

#include "ArticleProse.h"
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
};

// A later text filed under a name already taken goes after the earlier one.
void append(QString &to, const QString &more)
{
    if (!to.isEmpty() && !more.isEmpty()) {
        to += QStringLiteral("\n\n");
    }
    to += more;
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
    ArticleProse text;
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
                text.clear();
                title.clear();
            } else if (at.sec && !at.titleSeen && name == QLatin1String("title")) {
                at.title = at.depth;
                at.titleSeen = true;
            }
            if (at.sec) {
                text.start_element(name);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (at.sec) {
                text.end_element(reader.qualifiedName().toString().toLower());
            }
            if (at.depth == at.title) {
                at.title = 0;
            }
            if (at.depth == at.sec) {
                const QString name = at.titleSeen ? corpus::clean_name(title) : QString();
                // Two sections of one name (a taxonomy's "Remarks" after each
                // species) keep both texts, in document order; past the bound
                // a section adds to the untitled text rather than make a
                // folder of its own.
                const QString key =
                    sections.contains(name) || sections.size() < kMostSections ? name : QString();
                if (sections.contains(key)) {
                    append(sections[key], text.text());
                } else {
                    sections.assign(key, text.text());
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
            // CDATA is text too; comments are not.
            if (at.sec) {
                text.characters(reader.text());
                if (at.title) {
                    title += reader.text();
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
