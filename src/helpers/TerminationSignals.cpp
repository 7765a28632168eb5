// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminationSignals.h"

#include "Fail.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal travels from its handler to ordinary Qt code through a socket pair: the handler writes
// the number as one byte, and a notifier on the other end wakes the event loop, where readSignal
// emits it. Beside that path, an alarm or a second signal can end the process from inside a
// handler, without the event loop. The handlers share file-level state, which the constructor
// fills before installing them.
constexpr std::array<int, TerminationSignals::kCount> kSignals{SIGINT, SIGTERM, SIGHUP};

// The write end the handler sends the signal's number into; -1 when no
// instance lives.
std::atomic<int> handlerFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free descriptor");

// The first signal's number (0: none yet), whether signals end a run that
// does not end, and what the process says then. Set before the handlers are
// installed.
std::atomic<int> firstSignal{0};
std::atomic<bool> endsStuckRuns{false};
std::array<char, 256> lastWords{};
size_t lastWordsLength = 0;

[[noreturn]] void endNow(int signal)
{
    [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, lastWords.data(), lastWordsLength);
    ::_exit(TerminationSignals::exitStatus(signal));
}

extern "C" void onGraceOver(int)
{
    endNow(firstSignal.load());
}

extern "C" void onTerminationSignal(int signal)
{
    // The interrupted code may be about to read errno, which the write below can change.
    const int saved = errno;
    int none = 0;
    if (endsStuckRuns.load()) {
        // Succeeds for the first signal alone; on failure it loads that signal's number into none.
        // SIGINT (2) followed by SIGTERM thus exits with 130, not 143.
        if (!firstSignal.compare_exchange_strong(none, signal)) {
            endNow(none); // a second signal: the user means it
        }
        ::alarm(TerminationSignals::kGraceSeconds);
    }
    const int fd = handlerFd.load();
    if (fd >= 0) {
        const auto number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t sent = ::write(fd, &number, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent, const QByteArray &program) : QObject(parent)
{
    // Composed ahead because a signal handler must not allocate; bytes beyond the array's 256 are
    // cut.
    const QByteArray words =
        program + ": the run did not end after the signal; the process ends without it\n";
    lastWordsLength = std::min(words.size(), static_cast<int>(lastWords.size()));
    std::copy_n(words.constData(), lastWordsLength, lastWords.begin());
    firstSignal = 0;
    endsStuckRuns = !program.isEmpty();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        fail(QStringLiteral("Cannot watch for termination signals"));
    }
    notifier = std::make_unique<QSocketNotifier>(fds[1], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this] { readSignal(); });
    handlerFd = fds[0];
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &earlier[i]);
    }
    struct sigaction alarmAction = {};
    alarmAction.sa_handler = onGraceOver;
    sigemptyset(&alarmAction.sa_mask);
    sigaction(SIGALRM, &alarmAction, &earlierAlarm);
}

TerminationSignals::~TerminationSignals()
{
    // Handlers are put back before the descriptors close, so a later signal does not write to a
    // closed or reused number.
    for (size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &earlier[i], nullptr);
    }
    ::alarm(0);
    // Restored only after the alarm is cancelled: SIGALRM's default action would end the process.
    sigaction(SIGALRM, &earlierAlarm, nullptr);
    firstSignal = 0;
    endsStuckRuns = false;
    handlerFd = -1;
    notifier.reset();
    ::close(fds[0]);
    ::close(fds[1]);
}

void TerminationSignals::readSignal()
{
    // One byte per activation; the notifier fires again while more wait.
    unsigned char number = 0;
    if (::read(fds[1], &number, 1) == 1) {
        emit signal_received(number);
    }
}
