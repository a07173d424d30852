#pragma once

#include <QString>

class QWidget;

// The system message box of the input controls and of the standard exception display:
// stop icon, OK only, captioned with the application title. Modal; returns when closed, with the
// window that was active before active again.
class SystemMessageBox
{
public:
    static QString applicationTitle();

    // parent defaults to the active window, so the box is centred on it and blocks it.
    static void show(const QString& text, QWidget* parent = nullptr);
};
