// SPDX-License-Identifier: GPL-3.0-or-later
//
// morvane-makedocs OUTPUT.pdf TITLE INPUT.md [APPENDIX.txt]
//
// Typesets one of the application's documents: a Markdown text, optionally
// followed by a plain-text appendix (the licence text) set in a fixed-pitch
// font, written as an A4 PDF. Runs without a display.

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <optional>

namespace {

// Reads each input whole as UTF-8, builds one QTextDocument in memory and prints it through a
// QPdfWriter into a QSaveFile. The inputs are read before the output is opened, so an unreadable
// one ends the run with status 1 and leaves the output untouched. The output path changes only
// when commit() succeeds, which keeps an earlier PDF in place after a failure.
std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

void appendPlainText(QTextDocument &document, const QString &text)
{
    QTextCursor cursor(&document);
    // A new cursor stands at the start of the document; without this move the appendix would land
    // before the Markdown text.
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat pageBreak;
    pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(pageBreak);
    // The lines that follow must not inherit the page break.
    cursor.insertBlock(QTextBlockFormat());
    QTextCharFormat fixed;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(7.5);
    fixed.setFont(font);
    // Goes in as plain text: Markdown signs in the appendix stay as they are, and each newline
    // starts a new block.
    cursor.insertText(text, fixed);
}

} // namespace

int main(int argc, char *argv[])
{
    // argc counts the program's own name: 4 is a call without an appendix, 5 one with it.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: morvane-makedocs OUTPUT.pdf TITLE INPUT.md [APPENDIX.txt]\n");
        return 2;
    }
    // Must come before the QGuiApplication, which picks its platform plugin as it is constructed.
    // A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    QGuiApplication app(argc, argv);

    const QString output = QFile::decodeName(argv[1]);
    const QString title = QString::fromUtf8(argv[2]);
    const std::optional<QString> markdown = readUtf8(QFile::decodeName(argv[3]));
    if (!markdown) {
        return 1;
    }

    QTextDocument document;
    QFont base = document.defaultFont();
    base.setPointSizeF(10.5);
    document.setDefaultFont(base);
    document.setMarkdown(*markdown);
    if (argc == 5) {
        const std::optional<QString> appendix = readUtf8(QFile::decodeName(argv[4]));
        if (!appendix) {
            return 1;
        }
        appendPlainText(document, *appendix);
    }

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(output),
                     qPrintable(file.errorString()));
        return 1;
    }
    {
        // The enclosing block destroys the writer before commit(), so the PDF is finished while
        // its device is still open.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Morvane"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        document.print(&writer);
    }
    // Also fails when an earlier write to the file failed, so this check covers the printing
    // above.
    if (!file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(output),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
