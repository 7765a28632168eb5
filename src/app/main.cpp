// SPDX-License-Identifier: GPL-3.0-or-later
//
// Morvane: builds annotated research-paper corpora from the PLOS article
// search service and clusters their sentences.

#include "Application.h"
#include "ExceptionHandler.h"
#include "MainWindow.h"
#include "SentenceFolder.h"
#include "SetupMain.h"
#include "TerminationSignals.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

const char kUsage[] = "Usage: morvane [--help | --version | REPORT_FOLDER]\n"
                      "Builds corpora of research-paper text from the PLOS article search service\n"
                      "and clusters their sentences, in a window with one tab for each tool.\n"
                      "\n"
                      "  --help         show this help and exit\n"
                      "  --version      show the version and exit\n"
                      "  REPORT_FOLDER  open the report of a clustering (Export Report,\n"
                      "                 Create Clusters, morvane-cli --report) in the window\n"
                      "\n"
                      "Environment:\n"
                      "  MORVANE_SEARCH_URL    base address of the PLOS search service\n"
                      "  MORVANE_JOURNAL_URL   base address of the journal site\n"
                      "  MORVANE_API_KEY       your search service access key\n"
                      "  MORVANE_HTTP_TIMEOUT  seconds allowed for each request (default 60)\n"
                      "\n"
                      "morvane-cli counts, collects, tags and clusters without a window.\n";

// --help and --version are answered before any window: they need no display.
bool answeredOnTerminal(int argc, char *argv[])
{
    if (argc != 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvane %s\n", APP_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return true;
    }
    return false;
}

// The window from start-up to its close; its exit status.
int runWindow(int argc, char *argv[])
{
    MainSetup setup = setupMain(argc, argv, startupSettings());
    // Sentence folders left by a process that was killed.
    SentenceFolder::removeStale();
    // Ended by a signal, the window still removes its scratch folders.
    const TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::signal_received, setup.window.get(),
                     [window = setup.window.get()](int signal) { window->endOnSignal(signal); });
    setup.window->show();
    // A folder named on the command line is a report to open.
    if (argc == 2 && argv[1][0] != '-') {
        setup.window->open_report_folder(QString::fromLocal8Bit(argv[1]));
    }
    const int status = Application::exec();
    // The window waits for what it frees on other threads (scratch folders
    // of many files) before the application object goes.
    setup.window.reset();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredOnTerminal(argc, argv)) {
        return 0;
    }
#ifdef Q_OS_MACOS
    qputenv("QT_MAC_WANTS_LAYER", QByteArrayLiteral("1"));
#endif
    // The libraries' warnings stay off; the failure hook reports what matters.
    QLoggingCategory::setFilterRules(
        QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    Q_INIT_RESOURCE(icons);
    const ExceptionHandler failureHook;

    try {
        return runWindow(argc, argv);
    } catch (...) {
        ExceptionHandler::report(std::current_exception(), QStringLiteral("start-up"));
        return 1;
    }
}
