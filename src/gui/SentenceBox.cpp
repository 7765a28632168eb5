// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceBox.h"

#include "DesktopOpener.h"
#include "ExceptionHandler.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a dialog from one Content value: the constructor lays out labels from top to bottom,
// skips the optional parts that are empty, and wires the buttons. Nothing of Content is kept as a
// member, so what a later click needs is copied into its slot. Sentences and notes go through
// plainLabel, while the article link is the one rich text label.
constexpr int kWidth = 520;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default, so a sentence with angle brackets could be read as
    // markup and lose part of its text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

SentenceBox::SentenceBox(const Content &content, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(content.title);
    setMinimumWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    // Skips an empty neighbour, as at the start or end of a document, so no blank row takes up
    // space.
    const auto context = [this, layout](const QString &text) {
        if (!text.isEmpty()) {
            QLabel *label = plainLabel(text, this);
            label->setForegroundRole(QPalette::PlaceholderText);
            layout->addWidget(label);
        }
    };
    context(content.before);
    layout->addWidget(plainLabel(content.text, this)); // as the file holds it
    context(content.after);
    if (!content.more.isEmpty()) {
        layout->addWidget(plainLabel(content.more, this));
    }
    if (!content.origin.isEmpty()) {
        QLabel *origin = plainLabel(content.origin, this);
        origin->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(origin);
    }
    if (content.articleUrl.isValid()) {
        // Encoded as a URL first, then escaped for HTML, so that a quote or ampersand in the
        // address cannot end or change the href attribute.
        const QString address = content.articleUrl.toString(QUrl::FullyEncoded).toHtmlEscaped();
        auto *link = new QLabel(
            QStringLiteral("<a href=\"%1\">The article on the journal site</a>").arg(address),
            this);
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
        link->setToolTip(content.articleUrl.toString());
        layout->addWidget(link);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    if (!content.sourcePath.isEmpty()) {
        // ActionRole emits neither accepted nor rejected, so the box stays open after the click.
        QPushButton *open =
            buttons->addButton(QStringLiteral("&Open Source File"), QDialogButtonBox::ActionRole);
        open->setToolTip(content.sourcePath);
        // The slot runs when `content`, a reference to the caller's value, may be gone; it needs
        // its own copy.
        const QString path = content.sourcePath;
        connect(open, &QPushButton::clicked, this, ExceptionHandler::guarded([this, path] {
                    DesktopOpener::open(path, this, [this, path](const QString &reason) {
                        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                                        QStringLiteral("No program could show %1. Install a "
                                                       "viewer for text files, or open the file "
                                                       "with one of your choice. ")
                                            .arg(QDir::toNativeSeparators(path)),
                                        QMessageBox::Ok, this);
                        box.setInformativeText(reason);
                        box.exec();
                    });
                }));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SentenceBox::~SentenceBox() = default;
