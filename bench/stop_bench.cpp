// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a clustering run ends after it is asked to stop, at several
// moments of one run: the time from stop_running() to signal_finished (what
// returns the window to idle), the place where the run last looked, and the
// time the engine then takes to free what it holds.
//
//   stop_bench TAGGER_FOLDER SOURCE_FOLDER WEIGHTING K|auto WHEN...
//
// One run per WHEN, stopped that many seconds after its start, or (written
// @PLACE, as "@in the projection") half a second after the run first asks
// at that place (@PLACE+SECONDS: that many seconds after).
#include "ClusterFiles.h"
#include "Weightings.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: stop_bench TAGGER_FOLDER SOURCE_FOLDER WEIGHTING K|auto WHEN...\n");
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const Weightings::Entry *weighting = Weightings::named(QString::fromLocal8Bit(argv[3]));
    if (!weighting) {
        std::fprintf(stderr, "unknown weighting %s\n", argv[3]);
        return 2;
    }
    const bool automatic = std::strcmp(argv[4], "auto") == 0;
    for (int arg = 5; arg < argc; ++arg) {
        const bool atPlace = argv[arg][0] == '@';
        const std::string when(argv[arg] + (atPlace ? 1 : 0));
        const size_t plus = when.rfind('+');
        const std::string wanted = when.substr(0, plus);
        const double delay = !atPlace                    ? std::atof(when.c_str())
                             : plus == std::string::npos ? 0.5
                                                         : std::atof(when.c_str() + plus + 1);
        const char *const wantedPlace = wanted.c_str();
        ClusterFiles::Settings settings;
        settings.source_folder_path = QString::fromLocal8Bit(argv[2]);
        settings.tagger_folder = QString::fromLocal8Bit(argv[1]);
        settings.weighting = weighting->weighting;
        settings.auto_custer_size = automatic;
        settings.no_of_clusters = automatic ? 2 : std::atoi(argv[4]);
        settings.seed = 1;
        settings.scratch_files = false; // as the window runs
        auto owned = std::make_unique<ClusterFiles>(settings);
        ClusterFiles &engine = *owned;
        std::atomic<const char *> place{"(none)"};
        engine.set_stop_test_hook([&place](const char *where) { place = where; });
        std::atomic<bool> over{false};
        const Clock::time_point started = Clock::now();
        Clock::time_point asked{};
        Clock::time_point finished{};
        QObject::connect(&engine, &ClusterFiles::signal_finished,
                         [&finished] { finished = Clock::now(); });
        std::thread stopper([&] {
            while (atPlace && !over && std::strcmp(place.load(), wantedPlace) != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const Clock::time_point until =
                Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
            while (!over && Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!over) {
                asked = Clock::now();
                engine.stop_running();
            }
        });
        engine.main();
        over = true;
        stopper.join();
        if (asked == Clock::time_point{}) {
            std::printf("stop at %s: the run had ended\n", argv[arg]);
        } else {
            std::printf("stop at %s (%.1f s after the start), %s: idle %.3f s later\n", argv[arg],
                        seconds(started, asked), place.load(), seconds(asked, finished));
        }
        const Clock::time_point dropping = Clock::now();
        owned.reset();
        std::printf("  the engine and its scratch files freed in %.3f s\n",
                    seconds(dropping, Clock::now()));
        std::fflush(stdout);
    }
    return 0;
}
