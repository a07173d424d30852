#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFRM_Tutorial;
}

// The built-in help: the fixed tutorial text, read-only but selectable, and "Fechar". Shown modally, a new
// window per opening.
class TFRM_Tutorial : public QDialog
{
    Q_OBJECT

public:
    explicit TFRM_Tutorial(QWidget* parent = nullptr);
    ~TFRM_Tutorial() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TFRM_Tutorial> ui;
};
