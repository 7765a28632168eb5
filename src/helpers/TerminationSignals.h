// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <memory>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) into
// a Qt signal delivered by the event loop, so that the process can stop its
// run and remove its scratch files before it goes. While an instance lives,
// those signals no longer end the process by themselves; when it goes, their
// earlier handling comes back. One instance at a time.
//
// The handler can reach nothing but a descriptor: the write end of a socket
// pair, the one piece of state a signal handler must find without arguments.
class TerminationSignals : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    static constexpr size_t kCount = 3; // SIGINT, SIGTERM, SIGHUP

    // The exit status a process ended by `signal` reports (128 + the number).
    static int exitStatus(int signal) { return 128 + signal; }

signals:
    void signal_received(int signal);

private:
    void readSignal();

    int fds[2] = {-1, -1};
    std::array<struct sigaction, kCount> earlier{};
    std::unique_ptr<QSocketNotifier> notifier;
};
