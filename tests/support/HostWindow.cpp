/*
 * Shows a test window in two waits, first for exposure and then for activation; each failure
 * returns at once, with a warning that gives the window's object name.
 */
#include "support/HostWindow.h"

#include <QTest>

bool showActive(QWidget* window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        qWarning("the window %s was never exposed", qPrintable(window->objectName()));
        return false;
    }
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        qWarning("the window %s never became active", qPrintable(window->objectName()));
        return false;
    }
    return true;
}

HostWindow::HostWindow()
    : m_layout(new QVBoxLayout(this))
{
}
