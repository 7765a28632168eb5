// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Prompter.h"

#include <QString>

class QWidget;

// Whether a clustering run may go ahead into its folders, asked of the user
// where it is theirs to say: a target still to be made is offered, one that
// holds files is confirmed; a missing source, a missing target or a target
// inside the source is refused with a warning.
class ClusterTarget
{
public:
    // For Preview (`create_output` false) only the source matters.
    static bool ready(QWidget *owner, const Prompter &prompter, const QString &source,
                      const QString &target, bool create_output);
    // True when `target` holds files and the user does not want to go on
    // (nothing to ask of an empty or unnamed one). Fails when it cannot be
    // listed.
    static bool refused_as_not_empty(QWidget *owner, const Prompter &prompter,
                                     const QString &target);
};
