// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "ExceptionHandler.h"

#include <exception>

// Wraps Qt's event delivery so that an exception leaving a handler is passed to
// ExceptionHandler::report and the event counts as not handled.
Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{}

Application::~Application() = default;

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ExceptionHandler::report(std::current_exception(), QStringLiteral("an event handler"));
        return false;
    }
}
