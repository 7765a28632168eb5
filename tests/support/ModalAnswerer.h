// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>

// Answers the message boxes a test's code opens: it looks for the active
// modal box every few milliseconds, notes its title and text, and presses
// the next button of its script (or the box's escape button when the script
// is used up). Polling, not a delay: a box is answered whenever it shows.
class ModalAnswerer
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString informativeText;
    };

    explicit ModalAnswerer(QList<QMessageBox::StandardButton> script = {})
        : answers(std::move(script))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { answer(); });
        poll.start(5);
    }

    QList<Seen> seen;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool()) {
            return;
        }
        box->setProperty("answered", true);
        seen.append({box->windowTitle(), box->text(), box->icon(), box->informativeText()});
        QAbstractButton *button = nullptr;
        if (!answers.isEmpty()) {
            button = box->button(answers.takeFirst());
        }
        if (!button) {
            button = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
        }
        if (button) {
            button->click();
        }
    }

    QList<QMessageBox::StandardButton> answers;
    QTimer poll;
};
