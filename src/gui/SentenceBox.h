// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

// The box a click on the plot opens: the sentence between the sentences
// before and after it in its document (in grey), where it came from, a
// button that opens its source file in the desktop's viewer and, for a
// sentence of a collected article, a link to the article's page.
class SentenceBox : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SentenceBox)

public:
    struct Content
    {
        QString title;
        QString text;
        QString before;     // the document's sentence before it, or empty
        QString after;      // and after it
        QString more;       // a note below the text, or empty
        QString origin;     // cluster, source file and place, one line
        QString sourcePath; // the source file; empty when unknown
        QUrl articleUrl;    // the article's page; empty when unknown
    };

    explicit SentenceBox(const Content &content, QWidget *parent = nullptr);
    ~SentenceBox() override;
};
