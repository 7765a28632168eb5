// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

// Lets go of `owner` on a thread of Qt's global pool instead of the caller's:
// freeing what a run of a million sentences made (its engine, its scratch
// folder of a million files) takes seconds, which the window's thread must
// not wait for. The program waits for the pool before it ends
// (release_pending), so nothing is left half removed.
template <class Owner>
void release_later(Owner owner)
{
    // Moved out of its holder on the pool's thread and freed there, however
    // many copies of the holder the pool's task keeps.
    auto held = std::make_shared<Owner>(std::move(owner));
    QThreadPool::globalInstance()->start([held] { const Owner gone = std::move(*held); });
}

// Waits until everything handed to release_later is gone.
inline void release_pending()
{
    QThreadPool::globalInstance()->waitForDone();
}
