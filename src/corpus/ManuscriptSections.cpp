// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManuscriptSections.h"

#include "PlosSearch.h"

#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

// A small element tree that keeps every piece of character data, whitespace
// between elements included, as the section texts need it.
struct Node
{
    QString name; // lower case; empty for a text node
    QString text; // the character data of a text node
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    bool is(const char *element) const { return name == QLatin1String(element); }
};

// Parses the whole document; null when it is not well-formed XML. An external
// DTD is never fetched, and an entity it would have declared is left out.
std::unique_ptr<Node> parseTree(const QByteArray &xml)
{
    auto root = std::make_unique<Node>();
    root->name = QStringLiteral("#document");
    Node *current = root.get();
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<Node>();
            element->name = reader.qualifiedName().toString().toLower();
            element->parent = current;
            current->children.push_back(std::move(element));
            current = current->children.back().get();
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current->parent;
            break;
        case QXmlStreamReader::Characters: {
            auto text = std::make_unique<Node>();
            text->text = reader.text().toString();
            text->parent = current;
            current->children.push_back(std::move(text));
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        return nullptr;
    }
    return root;
}

// The DOM text content: all character data below `node`, in document order.
void appendText(const Node &node, QString &text)
{
    if (node.name.isEmpty()) {
        text += node.text;
        return;
    }
    for (const auto &child : node.children) {
        appendText(*child, text);
    }
}

QString textOf(const Node &node)
{
    QString text;
    appendText(node, text);
    return text;
}

// The first element called `name` below `node`, in document order.
const Node *firstNamed(const Node &node, const char *name)
{
    for (const auto &child : node.children) {
        if (child->is(name)) {
            return child.get();
        }
        if (const Node *inner = firstNamed(*child, name)) {
            return inner;
        }
    }
    return nullptr;
}

void collectNamed(const Node &node, const char *name, std::vector<const Node *> &found)
{
    for (const auto &child : node.children) {
        if (child->is(name)) {
            found.push_back(child.get());
        }
        collectNamed(*child, name, found);
    }
}

// A section without a title element files under the empty title.
QString cleanedTitle(const Node &sec)
{
    const Node *title = firstNamed(sec, "title");
    return title ? PlosSearch::clean_name(textOf(*title)) : QString();
}

bool insideRecordedSection(const Node &sec, const ManuscriptSections::SectionMap &map)
{
    for (const Node *up = sec.parent; up; up = up->parent) {
        if (up->is("sec") && map.contains(cleanedTitle(*up))) {
            return true;
        }
    }
    return false;
}

} // namespace

ManuscriptSections::SectionMap ManuscriptSections::parse(const QByteArray &xml)
{
    SectionMap sections([] { return QString(); });
    const std::unique_ptr<Node> document = parseTree(xml);
    const Node *body = document ? firstNamed(*document, "body") : nullptr;
    if (!body) {
        return sections;
    }
    std::vector<const Node *> secs;
    collectNamed(*body, "sec", secs);
    for (const Node *sec : secs) {
        if (!insideRecordedSection(*sec, sections)) {
            sections.assign(cleanedTitle(*sec), textOf(*sec));
        }
    }
    return sections;
}
