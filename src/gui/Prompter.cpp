// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prompter.h"

namespace {

// A box for `message`; plain text, so that a "<" in a message shows as it is.
void fill(QMessageBox &box, const Prompter::Message &message)
{
    box.setIcon(message.icon);
    box.setWindowTitle(message.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    if (!message.informative.isEmpty()) {
        box.setInformativeText(message.informative);
    }
}

} // namespace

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
