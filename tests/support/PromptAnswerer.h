// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Prompter.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Answers a tab's messages through its prompter, without a window: it notes
// each message (title, text, icon, informative text) and answers each
// question with the next button of its script, No once the script is used
// up. A question with named buttons gets the button named next in its
// choices, the last button (Cancel) once they are used up. While a warning
// is shown, the hook set by while_warning runs, as the event loop of a real
// box would run the window's events. The tab gets its dialogs back when the
// answerer goes.
template <class Tab>
class PromptAnswerer
{
public:
    using Seen = Prompter::Message;

    explicit PromptAnswerer(Tab &answered, QList<QMessageBox::StandardButton> script = {},
                            QStringList choices = {})
        : tab(answered), state(std::make_shared<State>())
    {
        state->answers = std::move(script);
        state->choices = std::move(choices);
        const std::shared_ptr<State> shared = state;
        tab.setPrompter(Prompter(
            [shared](QWidget *, const Prompter::Message &message) {
                shared->seen.append(message);
                if (shared->whileWarning) {
                    shared->whileWarning();
                }
            },
            [shared](QWidget *, const Prompter::Message &message) {
                shared->seen.append(message);
                return !shared->answers.isEmpty() &&
                       shared->answers.takeFirst() == QMessageBox::Yes;
            },
            [shared](QWidget *, const Prompter::Message &message, const QStringList &buttons) {
                shared->seen.append(message);
                const int scripted =
                    shared->choices.isEmpty()
                        ? -1
                        : static_cast<int>(buttons.indexOf(shared->choices.takeFirst()));
                return scripted < 0 ? static_cast<int>(buttons.size()) - 1 : scripted;
            }));
    }
    ~PromptAnswerer() { tab.setPrompter(Prompter::dialogs()); }
    PromptAnswerer(const PromptAnswerer &) = delete;
    PromptAnswerer &operator=(const PromptAnswerer &) = delete;

    const QList<Seen> &seen() const { return state->seen; }
    void while_warning(std::function<void()> hook) const { state->whileWarning = std::move(hook); }

private:
    struct State
    {
        QList<Seen> seen;
        QList<QMessageBox::StandardButton> answers;
        QStringList choices;
        std::function<void()> whileWarning;
    };
    Tab &tab;
    const std::shared_ptr<State> state;
};
