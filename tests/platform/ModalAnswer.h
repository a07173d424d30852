#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Answers modal message boxes as a user would, from a zero-delay timer that finds
// QApplication::activeModalWidget(): records what each box showed and presses its first
// button (OK for the system message box). Active for the lifetime of the object.
class ModalAnswer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };

    explicit ModalAnswer(QObject* parent = nullptr)
        : QObject(parent)
    {
        arm();
    }

    QList<Box> boxes;

    QStringList texts() const
    {
        QStringList result;
        for (const Box& box : boxes)
            result << box.text;
        return result;
    }

private:
    void arm()
    {
        QTimer::singleShot(0, this, [this] { poll(); });
    }

    void poll()
    {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            const QList<QAbstractButton*> buttons = box->buttons();
            if (buttons.isEmpty())
                box->reject();
            else
                buttons.first()->click();
        }
        arm();
    }
};
