#pragma once

#include <QFileDialog>

// The program's open dialog: Qt's own dialog on every system, speaking Portuguese whatever the
// system's language. Qt's translation covers its buttons and column titles; the kind of an entry
// ("Pasta", "Arquivo KRD"), its size and its date are given here in Portuguese as well. The list
// that completes a typed name is closed when the dialog closes, so that it never stays over the
// window.
class OpenFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit OpenFileDialog(QWidget* parent = nullptr);

    void done(int result) override;
};
