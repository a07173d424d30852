#pragma once

#include <QVBoxLayout>
#include <QWidget>

// Shows a top-level window and makes it the active one: keys, shortcuts and focus reach only the active window,
// and the headless platform activates a window only when asked. False, with a warning that says which, when the
// window was never exposed or never became active; the caller checks it (QVERIFY(showActive(window))).
[[nodiscard]] bool showActive(QWidget* window);

// A plain top-level window whose vertical layout holds the controls a widget test drives.
class HostWindow : public QWidget
{
public:
    HostWindow();

    // Lays widget out below the ones added before, or at position in the column, and gives it back.
    template<typename T>
    T* add(T* widget, int position = -1)
    {
        m_layout->insertWidget(position, widget);
        return widget;
    }

    [[nodiscard]] bool showActive() { return ::showActive(this); }

private:
    QVBoxLayout* m_layout;
};
