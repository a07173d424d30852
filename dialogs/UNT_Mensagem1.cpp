#include "dialogs/UNT_Mensagem1.h"

#include "dialogs/FormLook.h"
#include "ui_UNT_Mensagem1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

// The pictures live in this library's resources, which a static library must register itself
// (outside any namespace, as the registration function is a global one).
static void loadResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(dialogs);
        return true;
    }();
    Q_UNUSED(loaded);
}

TFRM_Mensagem1::TFRM_Mensagem1(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFRM_Mensagem1>())
{
    loadResources();
    ui->setupUi(this);

    FormLook::setPixelFont(this, QStringLiteral("MS Sans Serif"), 11);
    FormLook::setPixelFont(ui->LBL_Mensagem, QStringLiteral("Arial"), 12);

    QPalette form = palette();
    form.setColor(QPalette::Window, Qt::white);
    setPalette(form);
    // The button panel keeps the ordinary face colour on the white box.
    QPalette panel = ui->PNL_Botoes->palette();
    panel.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    ui->PNL_Botoes->setPalette(panel);
    QPalette label = ui->LBL_Mensagem->palette();
    label.setColor(QPalette::WindowText, Qt::red);
    ui->LBL_Mensagem->setPalette(label);

    ui->BBT_Ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->BBT_Cancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    ui->IMG_Confirmacao->hide();
    ui->IMG_Informacao->hide();
    ui->IMG_Erro->hide();
    ui->IMG_Advertencia->hide();

    ui->LBL_Mensagem->installEventFilter(this);

    connect(ui->BBT_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BBT_Cancelar, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(362, 106);
    FormLook::centerOnScreen(this);
}

TFRM_Mensagem1::~TFRM_Mensagem1() = default;

bool TFRM_Mensagem1::exibe(const QString& texto, bool cancelar, const QString& tipo, QWidget* parent)
{
    TFRM_Mensagem1 FRM_Mensagem1(parent);
    FRM_Mensagem1.setExibeCancelar(cancelar);
    FRM_Mensagem1.setMensagem(texto);
    FRM_Mensagem1.setTipoMensagem(tipo);
    return FRM_Mensagem1.exec() == QDialog::Accepted;
}

void TFRM_Mensagem1::setTipoMensagem(const QString& tipo)
{
    TipoMensagem = tipo;
}

void TFRM_Mensagem1::setExibeCancelar(bool exibeCancelar)
{
    ExibeCancelar = exibeCancelar;
}

void TFRM_Mensagem1::setMensagem(const QString& texto)
{
    ui->LBL_Mensagem->setText(texto);
}

void TFRM_Mensagem1::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFRM_Mensagem1::FormShow()
{
    ui->BBT_Cancelar->setVisible(ExibeCancelar);
    ui->BBT_Ok->move(ExibeCancelar ? 96 : 141, 5);

    ui->IMG_Confirmacao->setVisible(TipoMensagem == QLatin1String("CON"));
    ui->IMG_Erro->setVisible(TipoMensagem == QLatin1String("ERR"));
    ui->IMG_Informacao->setVisible(TipoMensagem == QLatin1String("INF"));
    ui->IMG_Advertencia->setVisible(TipoMensagem == QLatin1String("ADV"));

    if (TipoMensagem == QLatin1String("CON"))
        setWindowTitle(QStringLiteral("Confirmação . . ."));
    else if (TipoMensagem == QLatin1String("ERR"))
        setWindowTitle(QStringLiteral("Erro . . ."));
    else if (TipoMensagem == QLatin1String("INF"))
        setWindowTitle(QStringLiteral("Informação . . ."));
    else if (TipoMensagem == QLatin1String("ADV"))
        setWindowTitle(QStringLiteral("Advertência . . ."));
    // A screen reader announces the box by its kind, without the dots of the caption, and reads the message.
    setAccessibleName(windowTitle().section(u' ', 0, 0));
    setAccessibleDescription(ui->LBL_Mensagem->text());

    // The first visible button in tab order: Cancelar when it is shown.
    (ExibeCancelar ? ui->BBT_Cancelar : ui->BBT_Ok)->setFocus(Qt::OtherFocusReason);
}

void TFRM_Mensagem1::keyPressEvent(QKeyEvent* event)
{
    // Esc belongs to Cancelar; with Cancelar hidden it does nothing (the box never closes on Esc by itself).
    if (event->matches(QKeySequence::Cancel)) {
        if (ui->BBT_Cancelar->isVisible())
            ui->BBT_Cancelar->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFRM_Mensagem1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->LBL_Mensagem && event->type() == QEvent::Paint) {
        paintMensagem();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFRM_Mensagem1::paintMensagem()
{
    // The text block stays centred also when it is taller than the label, losing lines at the top and the
    // bottom alike; a plain label would keep the top lines and cut only the bottom.
    QLabel* label = ui->LBL_Mensagem;
    QPainter painter(label);
    painter.setFont(label->font());
    painter.setPen(label->palette().color(label->foregroundRole()));
    const QRect area = label->contentsRect();
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const int height = painter.boundingRect(QRect(area.left(), 0, area.width(), 0), flags, label->text()).height();
    painter.drawText(QRect(area.left(), area.top() + (area.height() - height) / 2, area.width(), height), flags,
                     label->text());
}
