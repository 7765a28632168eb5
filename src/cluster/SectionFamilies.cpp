// SPDX-License-Identifier: GPL-3.0-or-later
#include "SectionFamilies.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// Sorts section headings into a few families using one constant table. A heading is first reduced
// to lower-case words, then compared whole with every family's headings, and only if none matches
// is it searched for single key words. Unused slots in the arrays are null, so every loop over
// them has to test the pointer before using it.
struct Family
{
    const char *name;
    std::array<const char *, 12> headings; // whole headings, normalised
    std::array<const char *, 3> keys;      // words that place a heading
};

// In the order the key words are tried.
const std::array<Family, 5> kFamilies{{
    {"Methods",
     {"methods", "method", "materials and methods", "methods and materials", "materials",
      "methodology", "experimental procedures", "experimental section", "study design",
      "patients and methods", "subjects and methods", "experimental design"},
     {"method", "methods", "methodology"}},
    {"Results",
     {"results", "findings", "results and discussion", "result", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr},
     {"results", nullptr, nullptr}},
    {"Discussion",
     {"discussion", "general discussion", "limitations", "strengths and limitations", nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {"discussion", nullptr, nullptr}},
    {"Conclusions",
     {"conclusions", "conclusion", "concluding remarks", "summary", "conclusions and outlook",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {"conclusion", "conclusions", nullptr}},
    {"Introduction",
     {"introduction", "background", "introduction and background", nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {"introduction", "background", nullptr}},
}};

const char kOther[] = "Other";

// Each run of characters other than letters becomes one space, so numbering and punctuation drop
// out: "2. Materials & Methods" becomes "materials methods".
QString normalised(const QString &heading)
{
    static const QRegularExpression notLetters(QStringLiteral("[^\\p{L}]+"));
    return heading.toLower().replace(notLetters, QStringLiteral(" ")).trimmed();
}

} // namespace

QString SectionFamilies::family_of(const QString &heading)
{
    const QString plain = normalised(heading);
    // Whole headings of all families go first, so that "results and discussion" is settled as
    // Results by the table and not by whichever key word is tried first.
    for (const Family &family : kFamilies) {
        for (const char *whole : family.headings) {
            if (whole && plain == QLatin1String(whole)) {
                return QLatin1String(family.name);
            }
        }
    }
    // Keys match entire words, so "methodological" does not match "method". When several families'
    // keys occur, table order decides: "results of the methods" gives Methods, which stands before
    // Results.
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const Family &family : kFamilies) {
        for (const char *key : family.keys) {
            if (key && words.contains(QLatin1String(key))) {
                return QLatin1String(family.name);
            }
        }
    }
    return QLatin1String(kOther);
}

// This order differs from the table's, which sets matching priority, so the list is spelled out; a
// family added to the table must be added here too.
QStringList SectionFamilies::families()
{
    return {QStringLiteral("Introduction"), QStringLiteral("Methods"),
            QStringLiteral("Results"),      QStringLiteral("Discussion"),
            QStringLiteral("Conclusions"),  QLatin1String(kOther)};
}

// Gives the whole headings only, not the key words. "Other" has no table entry, so it yields an
// empty list, as does an unknown name.
QStringList SectionFamilies::headings_of(const QString &family)
{
    QStringList found;
    for (const Family &entry : kFamilies) {
        if (family == QLatin1String(entry.name)) {
            for (const char *whole : entry.headings) {
                if (whole) {
                    found << QLatin1String(whole);
                }
            }
        }
    }
    return found;
}
