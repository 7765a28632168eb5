// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionHandler.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

// Turns an exception that escaped a job into a text report. attempt() runs the job and passes what
// it throws to report(), which names the type, adds a call trace and hands both to the installed
// hook, or writes to standard error when there is none. guard() reduces the outcome to a yes or
// no. This pointer holds the one hook allowed at a time, and is atomic so that any thread may read
// it.
std::atomic<ExceptionHandler *> ExceptionHandler::installed{nullptr};

namespace {

QString demangled(const char *name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter. A name it can't
    // read is returned as given.
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

// One frame of backtrace_symbols ("lib(mangled+0x1f) [0x...]") with its name demangled.
QString readableFrame(const char *frame)
{
    const QString text = QString::fromUtf8(frame);
    const int open = text.indexOf(QLatin1Char('('));
    const int plus = text.indexOf(QLatin1Char('+'), open);
    // Frames without a parenthesis, or with no name before the plus as in "lib(+0x1f)" (open 3,
    // plus 4), are returned unchanged.
    if (open < 0 || plus <= open + 1) {
        return text;
    }
    // In "lib(_Z1fv+0x1f)" open is 3 and plus is 9, so the five characters from index 4 are taken
    // and the frame reads "lib(f()+0x1f)".
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toUtf8();
    return text.left(open + 1) + demangled(mangled.constData()) + text.mid(plus);
}

// The calls that led here. Taken where the failure is caught, so it shows the
// event, slot or job that was running when it escaped.
[[gnu::noinline]] QString callTrace()
{
    void *frames[64];
    // Stacks deeper than 64 frames lose their outermost calls.
    const int count = backtrace(frames, 64);
    // backtrace_symbols returns one block holding the array and its strings, so a single free
    // releases it all.
    const std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                                &std::free);
    if (!symbols) {
        return QString();
    }
    QStringList lines;
    // Frame 0 is this function and frame 1 report(): neither says anything.
    for (int i = 2; i < count; ++i) {
        lines << QStringLiteral("  #%1 %2").arg(i - 2).arg(readableFrame(symbols.get()[i]));
    }
    return lines.join(QLatin1Char('\n'));
}

void writeToStandardError(const QString &report)
{
    const QByteArray bytes = report.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

ExceptionHandler::ExceptionHandler(ReportWriter reportWriter, QObject *parent)
    : QObject(parent), writer(reportWriter ? std::move(reportWriter) : writeToStandardError)
{
    ExceptionHandler *expected = nullptr;
    // The exchange succeeds only while no hook is installed. When it throws, the destructor
    // doesn't run and the earlier hook stays in place.
    if (!installed.compare_exchange_strong(expected, this)) {
        throw std::logic_error("a failure hook is installed already");
    }
}

ExceptionHandler::~ExceptionHandler()
{
    ExceptionHandler *expected = this;
    // Clears the pointer only if it still names this object.
    installed.compare_exchange_strong(expected, nullptr);
}

ExceptionHandler *ExceptionHandler::instance()
{
    return installed.load();
}

void ExceptionHandler::handler(const QString &kind, const QString &message, const QString &trace)
{
    // Directly connected slots run before the report is written.
    emit errorSignal();
    writer(formatReport(kind, message, trace));
}

QString ExceptionHandler::formatReport(const QString &kind, const QString &message,
                                       const QString &trace)
{
    QString report = QStringLiteral("Unhandled failure: %1\n  message: %2\n").arg(kind, message);
    if (!trace.isEmpty()) {
        report += QStringLiteral("  trace:\n") + trace + QLatin1Char('\n');
    }
    return report;
}

// Kept out of line so that the trace's first frames are known: callTrace, then this.
[[gnu::noinline]] void ExceptionHandler::report(const std::exception_ptr &failure,
                                                const QString &where) noexcept
{
    // The function is noexcept, so a throw from the writer or a slot must end in the outer catch,
    // which prints a fixed text that needs no allocation.
    try {
        QString kind;
        QString message;
        try {
            // Rethrowing is the way to get at the exception behind the pointer.
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            kind = demangled(typeid(e).name());
            message = QString::fromUtf8(e.what());
        } catch (...) {
            // Reached by types outside std::exception: for a thrown 42 the kind is "int".
            const std::type_info *type = abi::__cxa_current_exception_type();
            kind = type ? demangled(type->name()) : QStringLiteral("unknown");
            message = QStringLiteral("(no message)");
        }
        // callTrace() must be called directly from here; a helper in between would shift the two
        // frames it skips.
        const QString trace = QStringLiteral("  caught in %1\n").arg(where) + callTrace();
        if (ExceptionHandler *hook = instance()) {
            hook->handler(kind, message, trace);
        } else {
            writeToStandardError(formatReport(kind, message, trace));
        }
    } catch (...) {
        std::fputs("Unhandled failure: it could not be described\n", stderr);
    }
}

bool ExceptionHandler::guard(const std::function<void()> &job, const QString &where) noexcept
{
    // True when the job ended without throwing.
    return !attempt(job, where);
}

std::optional<QString> ExceptionHandler::attempt(const std::function<void()> &job,
                                                 const QString &where) noexcept
{
    // std::bad_alloc is caught ahead of std::exception, its base class, which would otherwise take
    // it and return the bare what() text.
    try {
        job();
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        report(std::current_exception(), where);
        // "std::bad_alloc" alone tells a user nothing.
        return QStringLiteral("There was not enough memory for %1").arg(where);
    } catch (const std::exception &e) {
        report(std::current_exception(), where);
        return QString::fromUtf8(e.what());
    } catch (...) {
        report(std::current_exception(), where);
        return QStringLiteral("Unknown failure in %1").arg(where);
    }
}
