// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdlib>

namespace cli {

// Writes text to the standard streams and turns what the parser finds into process exits:
// parseOrExit returns to its caller only when the command line parsed and asked for neither help
// nor version.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            // toUpper() applies to the digits alone, so the x stays small: 0x1B is padded to "1b"
            // and shown as "\x1B", a tab as "\x09".
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += c;
        }
    }
    return shown;
}

[[noreturn]] void usageError(const QCommandLineParser &parser, const QString &problem)
{
    print(stderr, QStringLiteral("morvane-cli: %1\n\n%2").arg(problem, parser.helpText()));
    std::exit(2);
}

void parseOrExit(QCommandLineParser &parser, const QCoreApplication &app)
{
    parser.addHelpOption();
    parser.addVersionOption();
    // parse() only reports a failure, where process() would end the process itself with its own
    // status.
    if (!parser.parse(app.arguments())) {
        usageError(parser, parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        std::exit(0);
    }
}

} // namespace cli
