// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundCall.h"

// Bars delivery first, then stops the call and awaits its thread.
BackgroundCall::~BackgroundCall()
{
    *alive = false;
    stop();
    if (worker) {
        worker->wait();
    }
}
