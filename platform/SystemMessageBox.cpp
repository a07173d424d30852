/*
 * Shows an error in a modal box with a fixed title, over the active window when no parent is
 * given.
 */
#include "platform/SystemMessageBox.h"

#include <QApplication>
#include <QMessageBox>

QString SystemMessageBox::applicationTitle()
{
    return QStringLiteral("VELQRegistraPropostas");
}

void SystemMessageBox::show(const QString& text, QWidget* parent)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    // Keeps Qt from taking markup characters in the message as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
