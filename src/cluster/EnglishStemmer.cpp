// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnglishStemmer.h"

#include "Fail.h"

#include <libstemmer.h>
#include <stdexcept>

// Stems single words through libstemmer, passing them as UTF-8 and turning the result back into a
// QString. The handle is made once per object, and its unique_ptr frees it through this deleter.
void EnglishStemmer::Free::operator()(sb_stemmer *stemmer) const
{
    sb_stemmer_delete(stemmer);
}

EnglishStemmer::EnglishStemmer() : stemmer(sb_stemmer_new("english", "UTF_8"))
{
    if (!stemmer) {
        fail(QStringLiteral("The Snowball English stemmer is not available"));
    }
}

EnglishStemmer::~EnglishStemmer() = default;

QString EnglishStemmer::stem(const QString &word)
{
    const QByteArray bytes = word.toUtf8();
    const sb_symbol *stemmed = sb_stemmer_stem(
        stemmer.get(), reinterpret_cast<const sb_symbol *>(bytes.constData()), bytes.size());
    if (!stemmed) {
        throw std::bad_alloc();
    }
    // The result lies in the stemmer's own buffer, which the next call overwrites, so it is copied
    // out here.
    return QString::fromUtf8(reinterpret_cast<const char *>(stemmed),
                             sb_stemmer_length(stemmer.get()));
}
