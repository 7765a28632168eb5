// SPDX-License-Identifier: GPL-3.0-or-later
//
// Morvane: builds annotated research-paper corpora from the PLOS article
// search service and clusters their sentences.

#include "Application.h"
#include "ExceptionHandler.h"
#include "MainWindow.h"
#include "SentenceFolder.h"
#include "SetupMain.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <exception>

int main(int argc, char *argv[])
{
#ifdef Q_OS_MACOS
    qputenv("QT_MAC_WANTS_LAYER", QByteArrayLiteral("1"));
#endif
    // The libraries' warnings stay off; the failure hook reports what matters.
    QLoggingCategory::setFilterRules(
        QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    Q_INIT_RESOURCE(icons);
    const ExceptionHandler failureHook;

    try {
        const MainSetup setup = setupMain(argc, argv, startupSettings());
        // Sentence folders left by a process that was killed.
        SentenceFolder::removeStale();
        setup.window->show();
        return Application::exec();
    } catch (...) {
        ExceptionHandler::report(std::current_exception(), QStringLiteral("start-up"));
        return 1;
    }
}
