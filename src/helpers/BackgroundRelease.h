// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Lets go of what it is handed on a thread of its own instead of the
// caller's: freeing what a run of a million sentences made (its engine, its
// result, its scratch folder of a million files) takes seconds to minutes,
// which the window's thread must not wait for. Destroyed, it waits for
// every such thread to end (joined, so none outlives its owner), and so
// nothing is left half removed.
class BackgroundRelease
{
public:
    BackgroundRelease() = default;
    ~BackgroundRelease()
    {
        for (Release &release : releases) {
            release.thread.join();
        }
    }
    BackgroundRelease(const BackgroundRelease &) = delete;
    BackgroundRelease &operator=(const BackgroundRelease &) = delete;

    template <class Owner>
    void release(Owner owner)
    {
        joinFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        releases.push_back(Release{std::thread([held = std::move(owner), done]() mutable {
                                       {
                                           const Owner gone = std::move(held);
                                       }
                                       *done = true;
                                   }),
                                   done});
    }

private:
    struct Release
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Threads that have ended are joined as new ones start, so they do not
    // pile up over a long session.
    void joinFinished()
    {
        for (auto it = releases.begin(); it != releases.end();) {
            if (*it->done) {
                it->thread.join();
                it = releases.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<Release> releases;
};
