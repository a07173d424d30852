#include "dialogs/FormLook.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace FormLook {

void setPixelFont(QWidget* widget, const QString& family, int pixelHeight)
{
    QFont font = widget->font();
    font.setFamily(family);
    font.setPixelSize(pixelHeight);
    widget->setFont(font);
}

void centerOnScreen(QWidget* window)
{
    QScreen* screen = window->parentWidget() ? window->parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window->size());
    frame.moveCenter(area.center());
    // move() also tells the dialog not to place itself over its parent.
    window->move(frame.topLeft());
}

} // namespace FormLook
