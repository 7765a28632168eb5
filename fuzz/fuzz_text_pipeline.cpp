// SPDX-License-Identifier: GPL-3.0-or-later
// The text pipeline of the clustering: UTF-8 text split into sentences, each
// tokenized and tagged.
#include "PosTagger.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const PosTagger tagger = PosTagger::load(QStringLiteral(APP_TAGGER_MODEL));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    for (const PosTagger::Sentence &sentence : tagger.sentences(text)) {
        if (sentence.text.isEmpty()) {
            __builtin_trap();
        }
        for (const PosTagger::Token &token : sentence.tokens) {
            if (token.coarse.isEmpty()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
