/*
 * The constructor does nearly all the work: it builds the form, then lays fonts, colours, icon,
 * focus, size and position over it, so setupUi has to come first. Afterwards the window only
 * reacts: the button rejects the dialog, and keyPressEvent holds back some keys before QDialog
 * sees them.
 */
#include "dialogs/UNT_Tutorial.h"

#include "dialogs/FormLook.h"
#include "ui_UNT_Tutorial.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

TFRM_Tutorial::TFRM_Tutorial(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFRM_Tutorial>())
{
    ui->setupUi(this);

    FormLook::setPixelFont(this, QStringLiteral("MS Sans Serif"), 11);
    FormLook::setPixelFont(ui->RCH_Tutorial, QStringLiteral("Arial"), 12);

    // Maroon text on the tooltip colour.
    QPalette text = ui->RCH_Tutorial->palette();
    const QColor maroon(0x80, 0x00, 0x00);
    const QColor background = QApplication::palette().color(QPalette::ToolTipBase);
    // A palette holds separate colours for each group; setting one alone would let the text change
    // colour when the window loses the focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        text.setColor(group, QPalette::Text, maroon);
        text.setColor(group, QPalette::Base, background);
    }
    ui->RCH_Tutorial->setPalette(text);

    ui->BBT_Fechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(ui->BBT_Fechar, &QPushButton::clicked, this, &QDialog::reject);

    ui->RCH_Tutorial->moveCursor(QTextCursor::Start);
    ui->RCH_Tutorial->setFocus(Qt::OtherFocusReason);

    setFixedSize(360, 547);
    FormLook::centerOnScreen(this);
}

TFRM_Tutorial::~TFRM_Tutorial() = default;

void TFRM_Tutorial::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the tutorial, and Enter in the text presses nothing; Enter on "Fechar" is handled by
    // the button itself before it gets here.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting ends the key here; QDialog would reject on Esc and click the default button on
        // Enter.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
