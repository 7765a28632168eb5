// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testservice {

// One invented article of the test corpus. `fields` holds the search
// service's fields as ready JSON values (a string, an array, a number).
struct Article
{
    std::string id; // empty: a sub-document that the service returns without "id"
    std::map<std::string, std::string> fields;
    std::vector<std::string> subjects;
    std::optional<std::string> manuscript; // XML; none: the file service answers 404
    bool pdf = false;                      // false: the file service answers 404
    bool pdfIsErrorPage = false;           // answers 200 with an HTML page instead
};

struct Category
{
    std::string subject; // full path, e.g. "/Earth sciences/Geology"
    int articleCount = 0;
};

// The corpus: a few hand-written articles that show the special cases, then
// `generated` plain ones, and a small subject taxonomy.
struct TestCorpus
{
    std::vector<Article> articles;
    std::vector<Category> taxonomy;

    static TestCorpus make(int generated);
    // Every `*.xml` article of `folder` (real manuscripts as the journal site
    // serves them), with its identifier, title, journal and date for the
    // search service and the file itself as its manuscript. Throws
    // std::runtime_error when the folder holds none that can be read.
    static TestCorpus fromManuscripts(const std::string &folder);
    // The minimal PDF every article with a PDF gets.
    static std::string pdfBytes();
};

} // namespace testservice
