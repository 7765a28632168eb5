// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagCommand.h"

#include "Console.h"
#include "Fail.h"
#include "GetBaseNames.h"
#include "PosTagger.h"

#include <QFile>

#include <stdexcept>

namespace cli {

// Reads the whole of standard input as UTF-8, tags it and prints the result in one go at the end.
// Input that comes already split is tagged line by line and only the labels go out; other text is
// cut into sentences by the tagger, and its words go out beside their labels. Both ways share one
// choice between the model's fine tag name and the coarse tag.
int tag(const Arguments &args)
{
    const QString folder = args.model.isEmpty()
                               ? GetBaseNames(GetBaseNames::sourceFolderForThisProgram())
                                     .resource_path(QStringLiteral("en_tagger"))
                               : args.model;
    const PosTagger tagger = PosTagger::load(folder);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read standard input"));
    }
    const auto label = [&](const PosTagger::Tag fine, const QString &coarse) {
        return args.penn ? tagger.model().tagName(fine) : coarse;
    };
    QString output;
    const QString text = QString::fromUtf8(in.readAll());
    if (args.pretokenized) {
        QStringList lines = text.split(QLatin1Char('\n'));
        // Even empty input splits into one empty entry, so back() has something to read; that
        // entry is dropped here and nothing is printed.
        if (lines.back().isEmpty()) {
            lines.removeLast(); // the final line break ends the last line
        }
        // An empty line has no tokens but still puts out an empty line, so output lines match
        // input lines by number.
        for (const QString &line : lines) {
            const QStringList tokens =
                line.isEmpty() ? QStringList() : line.split(QLatin1Char('\t'));
            const std::vector<PosTagger::Tag> tags = tagger.tag_tokens(tokens);
            const QStringList coarse = tagger.coarse_tags(tokens, tags);
            QStringList labels;
            for (int i = 0; i < tokens.size(); ++i) {
                labels << label(tags[static_cast<size_t>(i)], coarse[i]);
            }
            output += labels.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        print(stdout, output);
        return 0;
    }
    for (const PosTagger::Sentence &sentence : tagger.sentences(text)) {
        QStringList words;
        for (const PosTagger::Token &token : sentence.tokens) {
            words << token.text + QLatin1Char('/') + label(token.tag, token.coarse);
        }
        output += words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    print(stdout, output);
    return 0;
}

} // namespace cli
