// SPDX-License-Identifier: GPL-3.0-or-later
#include "Weightings.h"

#include "CountRows.h"
#include "TfIdfRows.h"
#include "TopicRows.h"

// Keeps the weightings in one table, where a row joins an enum value to its name, its texts and
// the function that makes its RowSpace. Lookups by value or by name walk the rows in order, and
// the first row is also the fallback.
const std::vector<Weightings::Entry> &Weightings::all()
{
    // Built at the first call and kept to the program's end, so references and pointers to its
    // rows stay valid.
    static const std::vector<Entry> table{
        {Weighting::Counts, "counts", "Word counts", "", "", false,
         [](int) -> std::unique_ptr<RowSpace> { return std::make_unique<CountRows>(); }},
        {Weighting::TfIdf, "tfidf", "TF-IDF",
         "TF-IDF weighs rare words above common ones and makes long and short sentences alike: "
         "clusters follow topics rather than sentence length.",
         "rows weighted by inverse document frequency and scaled to unit length", false,
         [](int) -> std::unique_ptr<RowSpace> { return std::make_unique<TfIdfRows>(); }},
        {Weighting::Topics, "topics", "Topics (LSA)",
         "Topics (LSA) drops stop words, joins the forms of a word (\"cell\", \"cells\") and "
         "places each sentence in a space of a few topics, where sentences that share no word "
         "can still be near: clusters follow meaning.",
         "stemmed terms without stop words, sublinear TF-IDF reduced to --dims directions by a "
         "truncated SVD (LSA)",
         true,
         [](int dimensions) -> std::unique_ptr<RowSpace> {
             // The other two rows ignore the number of directions.
             return std::make_unique<TopicRows>(dimensions);
         }},
    };
    return table;
}

const Weightings::Entry &Weightings::of(Weighting weighting)
{
    for (const Entry &entry : all()) {
        if (entry.weighting == weighting) {
            return entry;
        }
    }
    // Reached by a value without a row: a new weighting left out of the table would pass for the
    // first one.
    return fallback();
}

const Weightings::Entry *Weightings::named(const QString &name)
{
    for (const Entry &entry : all()) {
        // The case counts: "tfidf" is found, "TFIDF" gives null.
        if (name == QLatin1String(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}
