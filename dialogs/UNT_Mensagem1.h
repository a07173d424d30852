#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TFRM_Mensagem1;
}

// The program's one message box: a picture and caption for the kind ("ADV", "ERR", "INF", "CON"), the text
// in red, and "Ok" alone or "Ok" and "Cancelar". exibe() shows one message and tells whether Ok was chosen.
class TFRM_Mensagem1 : public QDialog
{
    Q_OBJECT

public:
    explicit TFRM_Mensagem1(QWidget* parent = nullptr);
    ~TFRM_Mensagem1() override;

    // Creates the box for one message, shows it modally, destroys it. True exactly when the user chose Ok;
    // false for Cancelar, Esc while Cancelar is shown, or the title bar's close button.
    static bool exibe(const QString& texto, bool cancelar, const QString& tipo, QWidget* parent = nullptr);

    // Read when the box is shown.
    void setTipoMensagem(const QString& tipo);
    void setExibeCancelar(bool exibeCancelar);
    void setMensagem(const QString& texto);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void paintMensagem();

    std::unique_ptr<Ui::TFRM_Mensagem1> ui;
    QString TipoMensagem;
    bool ExibeCancelar = false;
};
