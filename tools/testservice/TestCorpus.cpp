// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCorpus.h"

#include "ArticleProse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testservice {

namespace {

// A JSON string of `text`: bytes that are no UTF-8 become U+FFFD, as a
// real service's reply is valid JSON whatever an article's file holds, and
// control characters are escaped.
std::string quoted(const std::string &raw)
{
    const std::string text =
        QString::fromUtf8(raw.data(), static_cast<int>(raw.size())).toStdString();
    std::string out = "\"";
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
        // be negative there, pass as less than 0x20 and be escaped one by one. Newline and tab are
        // left to the short escapes below.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// A JSON array of strings, each escaped by quoted(): the items a and b give ["a","b"], no items
// give [].
std::string array(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + quoted(items[i]);
    }
    return out + "]";
}

// Covers sections inside a section, a paragraph outside any section, a formula in its own
// namespace, and inline markup. The bare & is legal only inside its CDATA block, and &nbsp;, which
// XML does not predefine, only inside the comment, so keep both where they are.
const char kNestedManuscript[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE article PUBLIC "-//NLM//DTD Journal Publishing DTD v3.0 20080202//EN" "http://dtd.nlm.nih.gov/publishing/3.0/journalpublishing3.dtd">
<article xmlns:mml="http://www.w3.org/1998/Math/MathML" xmlns:xlink="http://www.w3.org/1999/xlink" article-type="research-article">
<front><article-meta><title-group><article-title>Coral reef recovery</article-title></title-group></article-meta></front>
<body>
<p>A paragraph before any section.</p>
<sec id="s1"><title>Introduction</title><p>Reefs recover <italic>slowly</italic>.</p></sec>
<sec id="s2"><title>Materials and Methods</title>
<sec id="s2a"><title>Sampling</title><p>We sampled 12 sites.</p></sec>
<sec id="s2b"><title>Analysis</title><p>Counts were modelled <![CDATA[with R & Stan]]>.</p><!-- a comment &nbsp; left out --></sec>
</sec>
<sec id="s3"><title>Results</title><p>Cover rose by 4 <inline-formula><mml:math><mml:mi>%</mml:mi></mml:math></inline-formula>.</p></sec>
</body>
<back><ref-list><title>References</title></ref-list></back>
</article>
)";

// The sections carry no id, two share the title "Remarks" and one has an empty title, so a title
// alone does not identify a section here. The second "Remarks" also holds a nested section.
const char kRepeatedTitlesManuscript[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<article><body>
<sec><title>1. Introduction</title><p>First.</p></sec>
<sec><title>Remarks</title><p>Early remarks.</p></sec>
<sec><title></title><p>Untitled.</p></sec>
<sec><title>Remarks</title><p>Later remarks.</p><sec><title>Detail</title><p>Inner.</p></sec></sec>
</body></article>
)";

// What lies between the first `open` in `xml` and the `close` after it, as
// it stands; empty when either is missing.
std::string between(const std::string &xml, const std::string &open, const std::string &close)
{
    const size_t start = xml.find(open);
    // The search for `close` begins behind `open`, so an earlier `close` is ignored. A missing
    // `open` makes `end` npos as well, which lets the single test below cover both cases.
    const size_t end = start == std::string::npos ? start : xml.find(close, start + open.size());
    return end == std::string::npos ? std::string{}
                                    : xml.substr(start + open.size(), end - start - open.size());
}

// The same without its markup, its blanks folded.
std::string firstText(const std::string &xml, const std::string &open, const std::string &close)
{
    std::string text;
    bool inTag = false;
    for (const char c : between(xml, open, close)) {
        // Tags vanish without leaving a blank, so H<sub>2</sub>O becomes H2O. Entities are not
        // decoded: &amp; stays as written.
        if (c == '<' || c == '>') {
            inTag = c == '<';
        } else if (inTag) {
            continue;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            // A run of blanks adds one space, and none at the start, so at most one is left at the
            // end for the check after the loop to remove.
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
    if (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The article's electronic publication date as the search service gives
// dates ("2014-01-22T00:00:00Z"); empty when the article has none.
std::string publicationDate(const std::string &xml)
{
    // The block keeps its markup, because the year, month and day are looked up by their tags
    // inside it. Searching the whole article instead could pick up the parts of another date.
    const std::string date = between(xml, "<pub-date pub-type=\"epub\">", "</pub-date>");
    // Month and day as two digits; the first when the date leaves them out.
    const auto twoDigits = [&date](const std::string &name) {
        std::string n = firstText(date, "<" + name + ">", "</" + name + ">");
        // The default goes in before the padding: a missing month becomes "1" and then "01", while
        // "3" becomes "03".
        n = n.empty() ? "1" : n;
        return n.size() < 2 ? "0" + n : n;
    };
    const std::string year = firstText(date, "<year>", "</year>");
    // Only the length of the year is checked. Without four characters the whole date counts as
    // missing, and the caller then leaves the field out.
    return year.size() != 4
               ? std::string{}
               : year + "-" + twoDigits("month") + "-" + twoDigits("day") + "T00:00:00Z";
}

} // namespace

TestCorpus TestCorpus::fromManuscripts(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives no entries instead of an exception
    // of its own, and so ends in the runtime_error below.
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting by path gives the articles the same order on every
    // run.
    std::sort(files.begin(), files.end());
    TestCorpus corpus;
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string xml = bytes.str();
        Article a;
        a.id = firstText(xml, "<article-id pub-id-type=\"doi\">", "</article-id>");
        // An empty id would mark a sub-document, so a file without a DOI is skipped. A file that
        // cannot be opened reads as empty text and is skipped here too.
        if (a.id.empty()) {
            continue;
        }
        // Title and journal are set even when not found, as an empty JSON string, whereas a
        // missing date or type leaves no key at all.
        a.fields["title"] = quoted(firstText(xml, "<article-title>", "</article-title>"));
        a.fields["journal"] = quoted(firstText(xml, "<journal-title>", "</journal-title>"));
        if (const std::string date = publicationDate(xml); !date.empty()) {
            a.fields["publication_date"] = quoted(date);
        }
        // Narrowed to the heading group first, so that a subject from another group is not taken
        // for the article type.
        if (const std::string type =
                firstText(between(xml, "<subj-group subj-group-type=\"heading\">", "</subj-group>"),
                          "<subject>", "</subject>");
            !type.empty()) {
            a.fields["article_type"] = quoted(type);
        }
        // The abstract and body as the service gives them: prose.
        for (const char *field : {"abstract", "body"}) {
            const std::optional<QString> prose =
                ArticleProse::of_first(QByteArray::fromStdString(xml), QString::fromLatin1(field));
            if (!prose || prose->isEmpty()) {
                continue;
            }
            // Compared as std::string, since comparing two char pointers would compare addresses.
            // The abstract is stored as an array of one string, the body as a plain string.
            if (field == std::string("abstract")) {
                a.fields["abstract"] = array({prose->toStdString()});
                a.fields["abstract_primary_display"] = a.fields["abstract"];
            } else {
                a.fields[field] = quoted(prose->toStdString());
            }
        }
        a.subjects = {"/Research"};
        a.manuscript = xml;
        corpus.articles.push_back(std::move(a));
    }
    if (corpus.articles.empty()) {
        throw std::runtime_error("no article XML with a DOI in " + folder);
    }
    // Matches the single subject given to each article above, so the count is simply the number of
    // articles.
    corpus.taxonomy = {{"/Research", static_cast<int>(corpus.articles.size())}};
    return corpus;
}

std::string TestCorpus::pdfBytes()
{
    return "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

// The four hand-written articles come first, at indexes 0 to 3, and the generated ones follow from
// index 4; with `generated` 0 only those four are served.
TestCorpus TestCorpus::make(int generated)
{
    TestCorpus corpus;

    Article reef;
    reef.id = "10.1371/journal.pone.0000001";
    reef.fields["title"] = quoted("Coral reef recovery after bleaching");
    // The surrounding blanks and the non-ASCII letters are deliberate test data: quoted() writes
    // the tabs and newlines as escapes and passes the letters through as UTF-8.
    reef.fields["abstract"] = array({"\n\t\tRésumé: reefs β-recover – slowly.\n\t"});
    reef.fields["abstract_primary_display"] = array({"Reefs recover slowly."});
    reef.fields["author"] = array({"Ana Souza", "Jörg Schlötterer", "Li Wei"});
    reef.subjects = {"/Earth sciences/Geology", "/Biology and life sciences/Ecology"};
    reef.manuscript = kNestedManuscript;
    reef.pdf = true;
    corpus.articles.push_back(reef);

    Article heart;
    heart.id = "10.1371/journal.pone.0000002";
    heart.fields["title"] = quoted("Heart rate & \"sleep\" in 2. cohorts");
    heart.fields["author"] = array({"Sam Okafor"});
    // A bare JSON number, so it does not go through quoted(), which would turn it into a string.
    heart.fields["counter_total_all"] = "42";
    heart.subjects = {"/Medicine/Cardiology"};
    heart.manuscript = kRepeatedTitlesManuscript;
    corpus.articles.push_back(heart);

    Article subdocument; // returned by the service without "id"
    subdocument.fields["title"] = quoted("A section of an article");
    subdocument.subjects = {"/Medicine"};
    corpus.articles.push_back(subdocument);

    Article broken;
    broken.id = "10.1371/journal.pbio.0000003";
    broken.fields["title"] = quoted("Gene drives in mosquitoes");
    broken.fields["abstract"] = array({"Drives spread.", "Second paragraph.", "Third."});
    broken.subjects = {"/Medicine/Infectious diseases", "/Biology and life sciences/Genetics"};
    broken.manuscript = "<article><body><sec><title>Broken"; // does not parse
    broken.pdf = true;
    broken.pdfIsErrorPage = true;
    corpus.articles.push_back(broken);

    for (int i = 1; i <= generated; ++i) {
        char id[64];
        // The 1 before the padded number keeps these apart from the hand-written ids: i = 1 gives
        // 10.1371/journal.pone.1000001, not the reef article's 0000001.
        std::snprintf(id, sizeof id, "10.1371/journal.pone.1%06d", i);
        Article a;
        a.id = id;
        a.fields["title"] = quoted("Generated article " + std::to_string(i));
        a.fields["abstract"] = array({"Abstract of generated article " + std::to_string(i) + "."});
        a.fields["abstract_primary_display"] = array({"Summary " + std::to_string(i) + "."});
        // Odd numbers go to Geology, even ones to Ecology, so 250 generated articles add 125 to
        // each.
        a.subjects = {i % 2 ? "/Earth sciences/Geology" : "/Biology and life sciences/Ecology"};
        corpus.articles.push_back(a);
    }

    corpus.taxonomy = {{"/Biology and life sciences", 0},
                       {"/Biology and life sciences/Ecology", 0},
                       {"/Biology and life sciences/Genetics", 0},
                       {"/Earth sciences", 0},
                       {"/Earth sciences/Geology", 0},
                       {"/Earth sciences/Geology/Petrology", 0},
                       {"/Medicine", 0},
                       {"/Medicine/Cardiology", 0},
                       {"/Medicine/Infectious diseases", 0}};
    // Counts are taken from the finished article list, so articles have to be added before this
    // loop. With 250 generated articles, "/Biology and life sciences" gets 127: the 125 even ones,
    // the reef and the gene drives.
    for (Category &category : corpus.taxonomy) {
        for (const Article &a : corpus.articles) {
            for (const std::string &s : a.subjects) {
                // A category also counts the articles of its descendants. The added slash keeps
                // the match to whole path parts, so "/Medicine" covers "/Medicine/Cardiology" but
                // would not cover a sibling that merely begins with the same letters.
                if (s == category.subject || s.rfind(category.subject + "/", 0) == 0) {
                    ++category.articleCount;
                    // An article counts once per category, even if several of its subjects lie
                    // below it.
                    break;
                }
            }
        }
    }
    return corpus;
}

} // namespace testservice
