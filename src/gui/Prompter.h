// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// How a tab puts a message before the user: a warning, a yes/no question or
// a piece of information, each in a box of its own. The tabs hold one, made
// by dialogs() unless a test hands them its own, which answers at once
// instead of showing a window.
class Prompter
{
public:
    struct Message
    {
        QString title;
        QString text;
        QString informative; // a second paragraph, or empty
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // Shows the message until it is acknowledged.
    using Show = std::function<void(QWidget *parent, const Message &message)>;
    // Asks the message's question; true for Yes. No is the default answer.
    using Ask = std::function<bool(QWidget *parent, const Message &message)>;
    // Asks the message's question with a button for each of `choices`, the
    // first the default and the last the one Escape presses; the index of
    // the button pressed.
    using Choose =
        std::function<int(QWidget *parent, const Message &message, const QStringList &choices)>;

    Prompter(Show show, Ask ask, Choose choose);
    // Modal message boxes, their text shown as plain text.
    static Prompter dialogs();
    // `text` with invisible break chances in words too long for a line (a
    // long address, a path), so that a box wraps them rather than growing
    // wider than the window.
    static QString breakable(const QString &text);

    // "Warning" with the warning icon.
    void warn(QWidget *parent, const QString &text, const QString &informative = {}) const;
    // "Question" with the question icon, Yes and No; true for Yes.
    bool ask(QWidget *parent, const QString &text) const;
    // "Question" with a button for each of `choices`; the index of the one pressed.
    int choose(QWidget *parent, const QString &text, const QStringList &choices) const;
    void inform(QWidget *parent, const QString &title, const QString &text,
                const QString &informative = {},
                QMessageBox::Icon icon = QMessageBox::Information) const;

private:
    Show show;
    Ask question;
    Choose choice;
};
