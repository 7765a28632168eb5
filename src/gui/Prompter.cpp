// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prompter.h"

namespace {

// A box for `message`; plain text, so that a "<" in a message shows as it is.
void fill(QMessageBox &box, const Prompter::Message &message)
{
    box.setIcon(message.icon);
    box.setWindowTitle(message.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(Prompter::breakable(message.text));
    if (!message.informative.isEmpty()) {
        box.setInformativeText(Prompter::breakable(message.informative));
    }
}

} // namespace

QString Prompter::breakable(const QString &text)
{
    constexpr int kLongWord = 40;
    constexpr QChar kBreak(0x200B); // zero width space
    QString out;
    out.reserve(text.size());
    int run = 0; // characters since the last blank
    for (const QChar c : text) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        // A long address or path may break after its separators.
        if (run >= kLongWord / 4 && (c == QLatin1Char('/') || c == QLatin1Char('&') ||
                                     c == QLatin1Char('?') || c == QLatin1Char('='))) {
            out += kBreak;
            run = 0;
        } else if (run >= kLongWord) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

Prompter::Prompter(Show showMessage, Ask askQuestion)
    : show(std::move(showMessage)), question(std::move(askQuestion))
{}

Prompter Prompter::dialogs()
{
    return Prompter(
        [](QWidget *parent, const Message &message) {
            QMessageBox box(parent);
            fill(box, message);
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
        },
        [](QWidget *parent, const Message &message) {
            QMessageBox box(parent);
            fill(box, message);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        });
}

void Prompter::warn(QWidget *parent, const QString &text, const QString &informative) const
{
    show(parent, {QStringLiteral("Warning"), text, informative, QMessageBox::Warning});
}

bool Prompter::ask(QWidget *parent, const QString &text) const
{
    return question(parent, {QStringLiteral("Warning"), text, QString(), QMessageBox::Warning});
}

void Prompter::inform(QWidget *parent, const QString &title, const QString &text,
                      const QString &informative, QMessageBox::Icon icon) const
{
    show(parent, {title, text, informative, icon});
}
