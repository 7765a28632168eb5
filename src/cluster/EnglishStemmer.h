// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

struct sb_stemmer;

// The Snowball English ("Porter 2") stemmer of libstemmer: "cells" and "cell"
// give "cell", "studies" and "study" give "studi". One instance is not to be
// shared between threads.
class EnglishStemmer
{
public:
    // Throws std::runtime_error when libstemmer has no English stemmer.
    EnglishStemmer();
    ~EnglishStemmer();
    EnglishStemmer(const EnglishStemmer &) = delete;
    EnglishStemmer &operator=(const EnglishStemmer &) = delete;

    // The stem of a lower-case word.
    QString stem(const QString &word);

private:
    struct Free
    {
        void operator()(sb_stemmer *stemmer) const;
    };
    std::unique_ptr<sb_stemmer, Free> stemmer;
};
