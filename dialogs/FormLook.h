#pragma once

#include <QString>

class QWidget;

// Settings shared by the secondary windows, given as the forms state them: pixel font heights and a
// position centred on the screen.
namespace FormLook {

// Sets the widget's font family and its height in pixels, whatever the screen's resolution.
void setPixelFont(QWidget* widget, const QString& family, int pixelHeight);

// Centres a top-level window on the screen its parent is on (the primary screen without a parent);
// the window keeps that position when shown.
void centerOnScreen(QWidget* window);

} // namespace FormLook
