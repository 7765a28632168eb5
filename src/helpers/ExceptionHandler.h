// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// The process-wide failure hook. Every failure that escapes a slot (connected
// through guarded()), an event handler (through Application::notify), a worker
// job (through guard) or start-up reaches handler(), which emits errorSignal and
// writes one report to standard error. It shows nothing, stops nothing and
// changes no widget: the event loop that ran the failing code goes on.
//
// The process has one instance at a time; constructing it installs it.
class ExceptionHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExceptionHandler)

public:
    // Where reports go; standard error unless a caller (a test) says otherwise.
    using ReportWriter = std::function<void(const QString &report)>;

    explicit ExceptionHandler(ReportWriter writer = {}, QObject *parent = nullptr);
    ~ExceptionHandler() override;

    // The installed hook, or null before start-up installs it.
    static ExceptionHandler *instance();

    // Receives one failure: its kind, its message and the calls that led to it.
    // Safe to call from any thread.
    void handler(const QString &kind, const QString &message, const QString &trace);

    // Hands the failure `failure`, caught in `where`, to the installed hook (or
    // straight to standard error when none is installed). Never throws.
    static void report(const std::exception_ptr &failure, const QString &where) noexcept;

    // Runs `job`; a failure escaping it is reported and swallowed. Returns true
    // when the job ran to its end.
    static bool guard(const std::function<void()> &job, const QString &where) noexcept;

    // The same, giving the failure's message (nothing when the job ran to its
    // end): engines end a failed run with it.
    static std::optional<QString> attempt(const std::function<void()> &job,
                                          const QString &where) noexcept;

    // Wraps a slot so that a failure escaping it is reported right at the slot's
    // edge. Connect slots through this: a failure left to unwind through the
    // toolkit's own frames would skip their clean-up.
    template <class Slot>
    static auto guarded(Slot slot, const QString &where = QStringLiteral("a slot"))
    {
        // The return type lets Qt find how many of a signal's arguments the slot takes.
        return [slot = std::move(slot), where](auto &&...args)
                   -> std::enable_if_t<std::is_invocable_v<const Slot &, decltype(args)...>> {
            guard([&] { slot(std::forward<decltype(args)>(args)...); }, where);
        };
    }

    // The report text for one failure, as written to standard error.
    static QString formatReport(const QString &kind, const QString &message, const QString &trace);

signals:
    void errorSignal();

private:
    const ReportWriter writer;
    static std::atomic<ExceptionHandler *> installed;
};
