// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <csignal>
#include <memory>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) into
// a Qt signal delivered by the event loop, so that the process can stop its
// run and remove its scratch files before it goes. Given a program name, a
// run that has not let the process end kGraceSeconds after the signal
// (blocked opening a pipe nobody reads, say, where no event loop runs), or a
// second signal, ends the process at once with the first signal's status,
// saying so on standard error. While an instance lives, those signals no longer end the process by
// themselves; when it goes, their earlier handling comes back. One instance
// at a time.
//
// The handler can reach nothing but a descriptor: the write end of a socket
// pair, the one piece of state a signal handler must find without arguments.
class TerminationSignals : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    // `program`: the name the last words on standard error begin with; empty:
    // a signal only asks, however long the run takes to end.
    explicit TerminationSignals(QObject *parent = nullptr, const QByteArray &program = {});
    ~TerminationSignals() override;

    static constexpr size_t kCount = 3; // SIGINT, SIGTERM, SIGHUP
    static constexpr unsigned kGraceSeconds = 5;

    // The exit status a process ended by `signal` reports (128 + the number).
    static int exitStatus(int signal) { return 128 + signal; }

signals:
    void signal_received(int signal);

private:
    void readSignal();

    int fds[2] = {-1, -1};
    std::array<struct sigaction, kCount> earlier{};
    struct sigaction earlierAlarm = {};
    std::unique_ptr<QSocketNotifier> notifier;
};
