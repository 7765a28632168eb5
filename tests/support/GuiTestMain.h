// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Application.h"

#include <QtTest>

// Runs a widget test on the real application object (so failures that escape
// event handlers reach the hook, as in the program) on the offscreen platform.
template <class TestObject>
int runGuiTest(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    Application app(argc, argv);
    TestObject test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

// A widget test that also uses the icon resources.
#define MORVANE_GUI_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        Q_INIT_RESOURCE(icons);                                                                    \
        return runGuiTest<TestObject>(argc, argv);                                                 \
    }

#define MORVANE_GUI_TEST_MAIN_NO_ICONS(TestObject)                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        return runGuiTest<TestObject>(argc, argv);                                                 \
    }
