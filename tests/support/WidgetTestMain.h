#pragma once

#include "widgets/FontSetup.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN for the widget tests, with the program's font set-up, so that every widget test sees the fonts
// the users see (the forms' "MS Sans Serif" resolves as in the program, whatever fonts the machine has).
#define VELQ_WIDGET_TEST_MAIN(TestObject)                                                                              \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        FontSetup::apply();                                                                                            \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
