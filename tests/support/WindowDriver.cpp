/*
 * Turns the steps of a user into mouse and key events on the main window's controls. The composite
 * steps (openProcess, recordItem, close) are built from click, type and choose, and hand on the
 * CallSite they were given, so a failure names the line of the test and not one in here. Problems
 * go through check to the failure handler and nothing is thrown, so a composite step may go on
 * after one of its parts has failed. showNewWindow must come before the other steps, since without
 * a window find returns null.
 */
#include "support/WindowDriver.h"

#include "support/HostWindow.h"
#include "support/ModalResponder.h"

#include "widgets/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// How long a clicked field may take to get the focus, as QTRY_COMPARE waits.
constexpr int FocusTimeout = 5000;

} // namespace

// The responder is kept by reference and must outlive the driver.
WindowDriver::WindowDriver(ModalResponder& responder, Failure failure)
    : m_responder(responder)
    , m_failure(std::move(failure))
{
}

WindowDriver::~WindowDriver() = default;

bool WindowDriver::showNewWindow()
{
    // The old window is destroyed before the new one is constructed; assigning alone would have
    // both alive for a moment.
    m_window.reset();
    m_window = std::make_unique<TFRM_VELQPropostas>();
    return showActive(m_window.get());
}

QPushButton* WindowDriver::button(const char* name) const
{
    return find<QPushButton>(name);
}

// Hands the condition back so that the caller can report and stop in one if statement.
bool WindowDriver::check(bool condition, const QString& what, const CallSite& where)
{
    if (!condition)
        m_failure(what, where);
    return condition;
}

void WindowDriver::failTheTest(const QString& what, const CallSite& where)
{
    QTest::qFail(qPrintable(what), where.file, where.line);
}

void WindowDriver::click(QWidget* target, CallSite where)
{
    if (!check(target, QStringLiteral("no control to click"), where))
        return;
    QTest::mouseClick(target, Qt::LeftButton);
}

void WindowDriver::type(QWidget* target, const QString& text, CallSite where)
{
    click(target, where);
    // click has already reported a null target, so this returns without a second report.
    if (!target)
        return;
    // Processes events while it waits, up to five seconds, because focus may arrive some time
    // after the click.
    const bool focused = QTest::qWaitFor([target] { return QApplication::focusWidget() == target; }, FocusTimeout);
    if (!check(focused, QStringLiteral("the clicked field %1 never got the focus").arg(target->objectName()), where))
        return;
    // Clearing comes first, so an empty text leaves the field empty.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    for (const QChar letter : text) {
        // QTest types ASCII only; a key press carrying the text stands for any other character.
        if (letter.unicode() < 0x80)
            QTest::keyClick(target, letter.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
}

// Sends one key per position, so going from 0 to 2 passes through 1 and the window sees that
// change too. index must be one the arrow keys can reach, because the loops end on reaching it; if
// it is already current, no key is sent.
void WindowDriver::choose(QComboBox* combo, int index, CallSite where)
{
    if (!check(combo, QStringLiteral("no combo box to choose in"), where))
        return;
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
}

void WindowDriver::clickRow(DBGrid* grid, int row, CallSite where)
{
    if (!check(grid, QStringLiteral("no grid to click in"), where))
        return;
    grid->scrollTo(grid->model()->index(row, 1));
    // Taken after the scroll, which changes where the row is drawn.
    const QRect box = grid->visualRect(grid->model()->index(row, 1));
    if (!check(box.isValid(), QStringLiteral("row %1 of %2 is not on the screen").arg(row).arg(grid->objectName()),
               where))
        return;
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the grid
    // itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

void WindowDriver::confirmSupplier(int identification, const QString& number, const QString& name, CallSite where)
{
    choose(find<QComboBox>("CMB_Identificacao"), identification, where);
    type(find<QWidget>("MSK_CodigoNacional"), number, where);
    type(find<QWidget>("EDT_NomeFornecedor"), name, where);
    click(button("BBT_GravarFornecedor"), where);
}

void WindowDriver::open(QPushButton* fileButton, const QString& path, CallSite where)
{
    // Queued before the click, because a modal dialog holds up the click until it is answered.
    m_responder.expect(ModalResponder::openFile(path));
    click(fileButton, where);
    // An answer still pending means that no dialog took it.
    check(!m_responder.pending(), QStringLiteral("the open dialog never opened"), where);
}

void WindowDriver::openProcess(int purpose, const QString& path, const QString& number, const QString& name,
                               CallSite where)
{
    if (!check(!path.isEmpty(), QStringLiteral("no process file to open"), where))
        return;
    choose(find<QComboBox>("CMB_Finalidade"), purpose, where);
    confirmSupplier(1, number, name, where);
    // The enabled file button is the sign that the supplier was accepted; a click on a disabled
    // one would do nothing.
    QPushButton* fileButton = button("BBT_Arquivo");
    if (!check(fileButton && fileButton->isEnabled(), QStringLiteral("the supplier was not confirmed"), where))
        return;
    open(fileButton, path, where);
}

// An empty quantity skips its field, while an empty brand or price clears the field.
void WindowDriver::fillItem(const QString& brand, const QString& quantity, const QString& price, CallSite where)
{
    type(find<QWidget>("EDT_Marca"), brand, where);
    if (!quantity.isEmpty())
        type(find<QWidget>("MED_Quantidade"), quantity, where);
    type(find<QWidget>("MED_ValorUnitario"), price, where);
}

void WindowDriver::recordItem(const QString& brand, const QString& quantity, const QString& price, CallSite where)
{
    fillItem(brand, quantity, price, where);
    click(button("BBT_Gravar"), where);
}

QStringList WindowDriver::close(int dialogs, CallSite where)
{
    // With dialogs at 2, two Oks are queued before the click, one for each box in turn.
    for (int i = 0; i < dialogs; ++i)
        m_responder.expect(ModalResponder::ok());
    click(button("BBT_Encerrar"), where);
    return m_responder.takeLog();
}
