// SPDX-License-Identifier: GPL-3.0-or-later
//
// morvane-testservice [--port N] [--delay SECONDS] [--generated N | --manuscripts FOLDER]
//
// Serves the invented test corpus, or the article XML files of FOLDER, as the PLOS search service
// and journal site on 127.0.0.1 until interrupted, each reply --delay seconds late (a slow
// service), and prints the base address to use:
//   MORVANE_SEARCH_URL=<address> MORVANE_JOURNAL_URL=<address> morvane ...

#include "PlosTestService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int)
{
    interrupted = 1;
}

int usage()
{
    std::fprintf(stderr, "usage: morvane-testservice [--port N] [--delay SECONDS] "
                         "[--generated N | --manuscripts FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 0;
    int generated = 250;
    double delay = 0;
    const char *manuscripts = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--delay") == 0 && hasValue) {
            delay = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--generated") == 0 && hasValue) {
            generated = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--manuscripts") == 0 && hasValue) {
            manuscripts = argv[++i];
        } else {
            return usage();
        }
    }
    if (port < 0 || port > 65535 || generated < 0 || !(delay >= 0 && delay <= 3600)) {
        return usage();
    }

    std::unique_ptr<testservice::PlosTestService> served;
    try {
        served = manuscripts ? std::make_unique<testservice::PlosTestService>(
                                   testservice::TestCorpus::fromManuscripts(manuscripts))
                             : std::make_unique<testservice::PlosTestService>(generated);
        served->setDelay(std::chrono::milliseconds(static_cast<long long>(delay * 1000)));
        served->start(port);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    testservice::PlosTestService &service = *served;
    std::printf("%s\n", service.baseUrl().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!interrupted) {
        struct timespec tick = {0, 200 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    service.stop();
    return 0;
}
