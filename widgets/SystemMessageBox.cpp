#include "widgets/SystemMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

QString SystemMessageBox::applicationTitle()
{
    return QStringLiteral("VELQRegistraPropostas");
}

void SystemMessageBox::show(const QString& text, QWidget* parent)
{
    const QPointer<QWidget> previous = QApplication::activeWindow();
    {
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok,
                        parent ? parent : previous.data());
        box.setTextFormat(Qt::PlainText);
        // Read by a screen reader with the box's caption, which is all the box itself tells it.
        box.setAccessibleDescription(text);
        box.exec();
    }
    // The window system hands the activation back some time later, or (offscreen) never; the
    // caller goes on at once, typically moving the focus back to a control, and that move must
    // reach the controls' enter and exit handlers at once, which FocusEvents does only in an active window.
    if (previous && previous->isVisible() && QApplication::activeWindow() != previous)
        QApplication::setActiveWindow(previous);
}
