// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prompter.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QShortcut>

namespace {

// A box for `message`; plain text, so that a "<" in a message shows as it is.
// The break chances that let a long path wrap are for the eye only: copying
// the box (Ctrl+C) gives the message as it was written.
void fill(QMessageBox &box, const Prompter::Message &message)
{
    box.setIcon(message.icon);
    box.setWindowTitle(message.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(Prompter::breakable(message.text));
    if (!message.informative.isEmpty()) {
        box.setInformativeText(Prompter::breakable(message.informative));
    }
    // A label with selectable text could copy its selection itself, zero width spaces included, so
    // selection is off and Ctrl+C is left to the shortcut below. This has to follow the setting of
    // the texts, because the informative label is created only with its text.
    for (QLabel *label : box.findChildren<QLabel *>()) {
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    // The box owns the shortcut, and the handler holds its own copy of the message with the
    // unbroken texts.
    auto *copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box, [message] {
        QGuiApplication::clipboard()->setText(message.informative.isEmpty()
                                                  ? message.text
                                                  : message.text + QStringLiteral("\n\n") +
                                                        message.informative);
    });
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
        // Blanks already let a line wrap, so the count starts again after each one and words under
        // ten characters get no break.
        run = c.isSpace() ? 0 : run + 1;
        // A long address or path may break after its separators.
        if (run >= kLongWord / 4 && (c == QLatin1Char('/') || c == QLatin1Char('&') ||
                                     c == QLatin1Char('?') || c == QLatin1Char('='))) {
            // The break goes after the separator, and only from the tenth character on: in
            // "/home/user/documents/" the slash at 6 is too early, the one at 11 gets a break, and
            // so does the last, ten characters later.
            out += kBreak;
            run = 0;
        } else if (run >= kLongWord) {
            // Without a usable separator the word is cut by length: 100 letters get a break after
            // the 40th and the 80th.
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

Prompter::Prompter(Show showMessage, Ask askQuestion, Choose chooseButton)
    : show(std::move(showMessage))
    , question(std::move(askQuestion))
    , choice(std::move(chooseButton))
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
            // Enter answers No, and so does Escape, as No is the one button with a rejecting role.
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        },
        [](QWidget *parent, const Message &message, const QStringList &choices) {
            QMessageBox box(parent);
            fill(box, message);
            // Kept in the order of the choices, since the box may lay its buttons out differently
            // by role and platform.
            QList<QAbstractButton *> buttons;
            for (int i = 0; i < choices.size(); ++i) {
                // A single choice is both first and last, so it is the default and the Escape
                // button at once.
                const bool last = i + 1 == choices.size();
                buttons << box.addButton(choices[i],
                                         last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            }
            // front() and back() need a list that is not empty.
            if (!buttons.isEmpty()) {
                box.setDefaultButton(qobject_cast<QPushButton *>(buttons.front()));
                box.setEscapeButton(buttons.back());
            }
            box.exec();
            // exec() gives no usable index for custom buttons, so the pressed one is looked up in
            // the list. If it is not found, the last choice counts, as with Escape: index 2 of
            // three. With no choices at all the result is -1.
            const int pressed = static_cast<int>(buttons.indexOf(box.clickedButton()));
            return pressed < 0 ? static_cast<int>(choices.size()) - 1 : pressed;
        });
}

void Prompter::warn(QWidget *parent, const QString &text, const QString &informative) const
{
    // Goes through the same function as inform(), so a replaced Show receives warnings and
    // information alike and tells them apart by title and icon.
    show(parent, {QStringLiteral("Warning"), text, informative, QMessageBox::Warning});
}

bool Prompter::ask(QWidget *parent, const QString &text) const
{
    return question(parent, {QStringLiteral("Question"), text, QString(), QMessageBox::Question});
}

int Prompter::choose(QWidget *parent, const QString &text, const QStringList &choices) const
{
    return choice(parent, {QStringLiteral("Question"), text, QString(), QMessageBox::Question},
                  choices);
}

void Prompter::inform(QWidget *parent, const QString &title, const QString &text,
                      const QString &informative, QMessageBox::Icon icon) const
{
    show(parent, {title, text, informative, icon});
}
