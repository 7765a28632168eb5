// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCorpus.h"

#include <cstdio>

namespace testservice {

namespace {

std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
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

std::string array(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + quoted(items[i]);
    }
    return out + "]";
}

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

const char kRepeatedTitlesManuscript[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<article><body>
<sec><title>1. Introduction</title><p>First.</p></sec>
<sec><title>Remarks</title><p>Early remarks.</p></sec>
<sec><title></title><p>Untitled.</p></sec>
<sec><title>Remarks</title><p>Later remarks.</p><sec><title>Detail</title><p>Inner.</p></sec></sec>
</body></article>
)";

} // namespace

std::string TestCorpus::pdfBytes()
{
    return "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

TestCorpus TestCorpus::make(int generated)
{
    TestCorpus corpus;

    Article reef;
    reef.id = "10.1371/journal.pone.0000001";
    reef.fields["title"] = quoted("Coral reef recovery after bleaching");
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
        std::snprintf(id, sizeof id, "10.1371/journal.pone.1%06d", i);
        Article a;
        a.id = id;
        a.fields["title"] = quoted("Generated article " + std::to_string(i));
        a.fields["abstract"] = array({"Abstract of generated article " + std::to_string(i) + "."});
        a.fields["abstract_primary_display"] = array({"Summary " + std::to_string(i) + "."});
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
    for (Category &category : corpus.taxonomy) {
        for (const Article &a : corpus.articles) {
            for (const std::string &s : a.subjects) {
                if (s == category.subject || s.rfind(category.subject + "/", 0) == 0) {
                    ++category.articleCount;
                    break;
                }
            }
        }
    }
    return corpus;
}

} // namespace testservice
