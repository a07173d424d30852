/*
 * Drives a DBGrid bound to an in-memory ClientDataSet and checks that the two stay in step through
 * key presses, clicks, filters, painting, focus changes and failing handlers. Before each test,
 * init() fills the dataset and builds a window with a line edit above the grid; cleanup() takes
 * both down again. Grid rows count from 0 and record numbers from 1, so row r stands for record r
 * + 1 throughout. Signal handlers write scrolls, enters and exits to one shared log, which lets a
 * test check their order as well as their number. Each test starts on record 1 with the focus in
 * the line edit, outside the grid.
 */
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "support/HostWindow.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// One dataset record as plain data. The array is written in the order the index should produce, so
// the position in it is also the grid row expected for the record.
struct Item
{
    int lote;
    int item;
    const char* descricao;
    // The marker works because init() skips the setter for a negative value, which leaves the
    // field null instead of storing the number.
    double quantidade; // < 0: null
};

// Three lots, numbered so that "12" sorts after "2" only as a number.
const Item Items[] = {
    {1, 1, "Caneta azul", 1234.5}, {1, 2, "Caneta preta", 0.5}, {1, 3, "Lápis", -1},
    {2, 1, "Papel A4", 10},        {2, 2, "Envelope", 20},      {2, 3, "Clipe", 30},
    {2, 4, "Grampo", 40},          {12, 1, "Toner", 2},         {12, 2, "Cilindro", 1},
};
// An int, so that it compares directly with Qt's row counts and with record numbers. With the nine
// entries above, the last grid row is 8 and the last record number is 9.
constexpr int ItemCount = int(std::size(Items));

const QColor Stripe(218, 248, 226);

// The values follow the order of the list given to setColumns(), because they serve as model
// columns and as arguments to columnField() and columnWidth(). Reordering one without the other
// makes the tests look at the wrong column.
enum Column
{
    ColLote,
    ColItem,
    ColDescricao,
    ColQuantidade
};

// A key press seen by a widget: whether the grid passed a key on to its parent.
class KeySpy : public QObject
{
public:
    QList<int> keys;

protected:
    // Only records and never consumes: the base class returns false, so the watched widget still
    // gets the event. Installed on the window, it sees a key press aimed at the grid only if the
    // grid ignored it, since Qt then offers the event to the parent.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestDBGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsColumnsAndDisplayTexts();
    void gridMovesScrollTheDataSet();
    void dataSetMovesMoveTheGrid();
    void filterChangeResetsRows();
    void disabledControlsHoldTheGrid();
    void drawHookSeesRecordNumbers();
    void focusedGridShowsAFrame();
    void keyDownCanSwallowKeys_data();
    void keyDownCanSwallowKeys();
    void enterAndExitFollowTheFocus();
    void windowSwitchesAreNoEnterOrExit_data();
    void windowSwitchesAreNoEnterOrExit();
    void focusMovedBehindADialogCountsWhenItReturns();
    void handlerExceptionsStopAtTheGrid();

private:
    void runModal(std::function<void()> whileOpen);
    // Gives viewport coordinates, so clicks at this point must be sent to the grid's viewport and
    // not to the grid itself, whose origin also takes in the frame and the header.
    QPoint cellCentre(int row, int column) const;

    // Owns the line edit and the grid through Qt's parent-child tree, which is why those two are
    // kept as plain pointers.
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_edit = nullptr;
    DBGrid* m_grid = nullptr;
    std::unique_ptr<ClientDataSet> m_dataSet;
    // Counts afterScroll since the end of the setup. A test can thus tell one move from a move
    // that was echoed back and fired twice.
    int m_scrolls = 0;
    QStringList m_log;
};

void TestDBGrid::init()
{
    m_dataSet = std::make_unique<ClientDataSet>();
    m_dataSet->addFieldDef("NRO_LOTE", FieldType::SmallInt);
    m_dataSet->addFieldDef("NRO_ITEM", FieldType::Integer);
    m_dataSet->addFieldDef("DES_PRODUTO", FieldType::String, 60);
    m_dataSet->addFieldDef("QTD_PRODUTO", FieldType::Float);
    m_dataSet->createDataSet();
    // Set before the records go in, so they take their place by lot and then by item number.
    // Record numbers follow this order, not the order of appending.
    m_dataSet->setIndexFieldNames("NRO_LOTE; NRO_ITEM");
    // Appended out of order: the grid shows the index order.
    for (int i = ItemCount - 1; i >= 0; --i) {
        const Item& item = Items[i];
        m_dataSet->append();
        m_dataSet->fieldByName("NRO_LOTE").setAsInteger(item.lote);
        m_dataSet->fieldByName("NRO_ITEM").setAsInteger(item.item);
        m_dataSet->fieldByName("DES_PRODUTO").setAsString(QString::fromUtf8(item.descricao));
        if (item.quantidade >= 0)
            m_dataSet->fieldByName("QTD_PRODUTO").setAsFloat(item.quantidade);
        m_dataSet->post();
    }
    // The appends leave the dataset on some other record; the tests count on starting at record 1,
    // which is grid row 0.
    m_dataSet->first();

    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_edit = new QLineEdit(m_window.get());
    m_edit->setObjectName("EDT");
    m_grid = new DBGrid(m_window.get());
    m_grid->setObjectName("DBG");
    m_grid->setMinimumSize(500, 260);
    layout->addWidget(m_edit);
    layout->addWidget(m_grid);

    m_grid->setColumns({
        {"NRO_LOTE", "Lote", Qt::AlignHCenter, 40},
        {"NRO_ITEM", "Item", Qt::AlignRight, 39},
        {"DES_PRODUTO", "Descrição", Qt::AlignLeft, 0},
        {"QTD_PRODUTO", "Quantidade", Qt::AlignRight, 90},
    });
    m_grid->setDataSet(m_dataSet.get());
    // Display formats belong to the dataset's field, not to the column definition, so they can be
    // set only once an open dataset is attached; columnField() yields nothing for a closed one.
    m_grid->columnField(ColItem)->setDisplayFormat("0000");
    m_grid->columnField(ColQuantidade)->setDisplayFormat("#,##0.0000");

    // The handlers are connected after the loading and binding above, so scrolls caused by the
    // setup are neither counted nor logged.
    m_scrolls = 0;
    m_log.clear();
    connect(m_dataSet.get(), &ClientDataSet::afterScroll, this, [this] {
        ++m_scrolls;
        // Logs the record number at the moment the signal fires, so an entry such as "scroll 3"
        // shows that the dataset had already arrived when its handlers ran.
        m_log << QStringLiteral("scroll %1").arg(m_dataSet->recNo());
    });
    connect(m_grid, &DBGrid::entered, this, [this] { m_log << "enter"; });
    connect(m_grid, &DBGrid::exited, this, [this] { m_log << "exit"; });

    QVERIFY(showActive(m_window.get()));
    // The focus starts outside the grid, so the first move into it is a real enter. The log is
    // emptied afterwards to drop anything that showing the window and settling the focus may have
    // written.
    m_edit->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(m_edit->hasFocus());
    m_log.clear();
}

void TestDBGrid::cleanup()
{
    // The window goes first because the grid in it was given a bare pointer to the dataset; in the
    // reverse order the grid would outlive the data it shows.
    m_window.reset();
    m_dataSet.reset();
}

// Runs the callback while a modal dialog is the active window, then returns with the test window
// active again. exec() blocks, so the callback has to be queued beforehand: the zero timer fires
// once the dialog's own event loop is running. For the same reason the lambda may capture locals
// by reference.
void TestDBGrid::runModal(std::function<void()> whileOpen)
{
    QDialog dialog(m_window.get());
    new QLineEdit(&dialog); // something to take the focus
    QTimer::singleShot(0, &dialog, [&] {
        // (A dialog counts as active as soon as its parent is; the application's active window says more.)
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        whileOpen();
        dialog.accept();
    });
    dialog.exec();
    // What a window manager does when a dialog closes (the headless platform leaves it to us).
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QPoint TestDBGrid::cellCentre(int row, int column) const
{
    return m_grid->visualRect(m_grid->model()->index(row, column)).center();
}

void TestDBGrid::showsColumnsAndDisplayTexts()
{
    const QAbstractItemModel* model = m_grid->model();
    QCOMPARE(model->rowCount(), ItemCount);
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->headerData(ColDescricao, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    QCOMPARE(model->headerData(ColLote, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(model->headerData(ColItem, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    // Widths given in setColumns() are taken over exactly, which the filter test relies on when it
    // checks that they survive a reset.
    QCOMPARE(m_grid->columnWidth(ColLote), 40);
    QCOMPARE(m_grid->columnWidth(ColQuantidade), 90);
    // A column without a width takes it from the field's display width.
    QVERIFY(m_grid->columnWidth(ColDescricao) > 90);

    auto text = [model](int row, int column) { return model->index(row, column).data().toString(); };
    QCOMPARE(text(0, ColLote), QStringLiteral("1"));
    QCOMPARE(text(0, ColItem), QStringLiteral("0001"));
    QCOMPARE(text(0, ColDescricao), QStringLiteral("Caneta azul"));
    // The format asks for grouping and four decimals, and the separators are a point for thousands
    // and a comma for decimals: 1234.5 becomes "1.234,5000" and 0.5 becomes "0,5000".
    QCOMPARE(text(0, ColQuantidade), QStringLiteral("1.234,5000"));
    QCOMPARE(text(1, ColQuantidade), QStringLiteral("0,5000"));
    QCOMPARE(text(2, ColQuantidade), QString()); // null
    // Proves the numeric index order: lots 1 and 2 fill rows 0 to 6, so lot 12 begins at row 7.
    // Sorted as text, "12" would come before "2" and stand at row 3.
    QCOMPARE(text(7, ColLote), QStringLiteral("12"));
    QCOMPARE(text(8, ColDescricao), QStringLiteral("Cilindro"));

    // Cells take their alignment from the field, while the header takes it from the column
    // definition. Both get vertical centring added to the horizontal flag they were given.
    m_grid->columnField(ColLote)->setAlignment(Qt::AlignHCenter);
    QCOMPARE(model->index(0, ColLote).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignHCenter | Qt::AlignVCenter);

    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(m_grid->verticalHeader()->isHidden());
    QVERIFY(!m_grid->horizontalHeader()->isHidden());
    QCOMPARE(m_grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(m_grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(m_grid->showGrid());
    // Tab has to leave the grid instead of walking its cells; the focus tests use it to get back
    // to the line edit.
    QVERIFY(!m_grid->tabKeyNavigation());
}

void TestDBGrid::gridMovesScrollTheDataSet()
{
    m_grid->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_grid->currentIndex().row(), 0);

    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_dataSet->recNo(), 2);
    // Exactly one scroll for one key. Down, End and Home visit records 2, 9 and 1, which makes the
    // total of 3 checked below.
    QCOMPARE(m_scrolls, 1);
    QTest::keyClick(m_grid, Qt::Key_End);
    QCOMPARE(m_dataSet->recNo(), ItemCount);
    QTest::keyClick(m_grid, Qt::Key_Home);
    QCOMPARE(m_dataSet->recNo(), 1);
    QCOMPARE(m_scrolls, 3);

    // Along the row the record stays.
    QTest::keyClick(m_grid, Qt::Key_Right);
    QCOMPARE(m_scrolls, 3);

    // Typing is no search.
    QTest::keyClicks(m_grid, "T");
    QCOMPARE(m_dataSet->recNo(), 1);

    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(4, ColDescricao));
    QCOMPARE(m_dataSet->recNo(), 5);
    QCOMPARE(m_dataSet->fieldByName("DES_PRODUTO").asString(), QStringLiteral("Envelope"));
    QCOMPARE(m_scrolls, 4);

    // Ctrl+click on the current row keeps it selected.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(4, ColDescricao));
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_grid->selectionModel()->selectedRows().first().row(), 4);
}

void TestDBGrid::dataSetMovesMoveTheGrid()
{
    // Four different ways of moving follow: to the end, by number, one step back and by search.
    // From record 4 the step back gives record 3, so row 2; "Toner" is the eighth record, so row
    // 7.
    m_dataSet->last();
    QCOMPARE(m_grid->currentIndex().row(), ItemCount - 1);
    m_dataSet->setRecNo(4);
    QCOMPARE(m_grid->currentIndex().row(), 3);
    m_dataSet->prior();
    QCOMPARE(m_grid->currentIndex().row(), 2);
    QVERIFY(m_dataSet->locate("DES_PRODUTO", QStringLiteral("Toner")));
    QCOMPARE(m_grid->currentIndex().row(), 7);

    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 7);
    // Each move of the dataset fired once: following it does not move it again.
    QCOMPARE(m_scrolls, 4);
}

void TestDBGrid::filterChangeResetsRows()
{
    // Stands in for a user dragging the header border, since both change the section size. The new
    // width must also be written back to columns(), which is checked below along with the width on
    // screen.
    m_grid->horizontalHeader()->resizeSection(ColQuantidade, 120);
    // Starting from the last record shows that switching the filter on goes to the first match:
    // "Cilindro" passes the filter too, yet the dataset ends on record 1, "Toner".
    m_dataSet->last();

    m_dataSet->setFilter("NRO_LOTE = 12");
    m_dataSet->setFiltered(true);
    QCOMPARE(m_grid->model()->rowCount(), 2);
    QCOMPARE(m_dataSet->recNo(), 1);
    QCOMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(m_grid->model()->index(1, ColDescricao).data().toString(), QStringLiteral("Cilindro"));
    // The table's widths and the user's dragged width both survive.
    QCOMPARE(m_grid->columnWidth(ColLote), 40);
    QCOMPARE(m_grid->columnWidth(ColQuantidade), 120);
    QCOMPARE(m_grid->columns().at(ColQuantidade).width, 120);

    m_dataSet->setFiltered(false);
    QCOMPARE(m_grid->model()->rowCount(), ItemCount);
    // Compares the grid with the dataset instead of a fixed row: what counts here is that they
    // agree after the rows came back, whichever record is current.
    QCOMPARE(m_grid->currentIndex().row(), m_dataSet->recNo() - 1);

    // Closing removes the rows, the current cell and the fields, but the four columns stay because
    // they come from the grid's own definitions.
    m_dataSet->close();
    QCOMPARE(m_grid->model()->rowCount(), 0);
    QCOMPARE(m_grid->model()->columnCount(), 4);
    QVERIFY(!m_grid->currentIndex().isValid());
    QVERIFY(!m_grid->columnField(ColItem));
}

void TestDBGrid::disabledControlsHoldTheGrid()
{
    // While controls are disabled the grid keeps its old state on purpose. The dataset moves to
    // record 3 and then shrinks to the four records of lot 2, yet the grid still reports nine rows
    // with row 0 current.
    m_dataSet->disableControls();
    m_dataSet->next();
    m_dataSet->next();
    QCOMPARE(m_scrolls, 2); // the events still fire
    QCOMPARE(m_grid->currentIndex().row(), 0);
    m_dataSet->setFilter("NRO_LOTE = 2");
    m_dataSet->setFiltered(true);
    QCOMPARE(m_grid->model()->rowCount(), ItemCount);
    m_grid->repaint(); // a paint meanwhile reads no record that is gone

    // Enabling catches up with everything at once. This first round has changed rows to pick up;
    // the second, further down, has only a move, from row 0 to row 3, so both kinds of change are
    // covered.
    m_dataSet->enableControls();
    QCOMPARE(m_grid->model()->rowCount(), 4);
    QCOMPARE(m_grid->currentIndex().row(), m_dataSet->recNo() - 1);

    m_dataSet->disableControls();
    m_dataSet->last();
    QCOMPARE(m_grid->currentIndex().row(), 0);
    m_dataSet->enableControls();
    QCOMPARE(m_grid->currentIndex().row(), 3);
}

void TestDBGrid::drawHookSeesRecordNumbers()
{
    // The striping the main window does: even records pale green, the current row keeps its highlight,
    // and the text is drawn again on the green.
    QMap<int, bool> selectedByRecNo;
    // The signal fires for each painted cell, during the painting. Returning early keeps what the
    // grid has painted itself; a handler that fills the rectangle must call
    // defaultDrawColumnCell() afterwards, or its fill would hide the text.
    connect(m_grid, &DBGrid::drawColumnCell, this, [&](const DBGrid::DrawCell& cell) {
        selectedByRecNo[cell.recNo] = cell.selected;
        QVERIFY(cell.rect.isValid());
        // Ties the three values of the cell together: the rectangle must be the one the view gives
        // for row recNo - 1 in that column, so painting by record number lands on the right row.
        QCOMPARE(cell.rect, m_grid->visualRect(m_grid->model()->index(cell.recNo - 1, cell.column)));
        if (cell.recNo % 2 == 1 || cell.selected)
            return;
        cell.painter->fillRect(cell.rect, Stripe);
        m_grid->defaultDrawColumnCell(cell);
    });
    m_dataSet->setRecNo(2);
    const QImage image = m_grid->viewport()->grab().toImage();

    // One entry per record means that every row was painted. The cells of a row share a key, so
    // the map keeps the last one's flag, and only record 2 may be marked as selected.
    QCOMPARE(selectedByRecNo.size(), ItemCount);
    for (auto it = selectedByRecNo.cbegin(); it != selectedByRecNo.cend(); ++it)
        QCOMPARE(it.value(), it.key() == 2);

    const QColor base = m_grid->palette().color(QPalette::Base);
    const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
    auto background = [&](int row) {
        const QRect cell = m_grid->visualRect(m_grid->model()->index(row, ColLote));
        // Samples close to the cell's corner, to hit the background and not a digit. The image was
        // grabbed from the viewport, so the view's rectangles can be used as pixel positions
        // unchanged.
        return image.pixelColor(cell.left() + 3, cell.top() + 2);
    };
    // Rows 0 and 2 are records 1 and 3, odd and so unstriped. Row 1 is record 2, even but current,
    // so the highlight wins. Rows 3 and 5 are records 4 and 6, even and striped.
    QCOMPARE(background(0), base);
    QCOMPARE(background(1), highlight);
    QCOMPARE(background(2), base);
    QCOMPARE(background(3), Stripe);
    QCOMPARE(background(5), Stripe);

    // The text of a green row is there: pixels of the cell that are neither green nor grid line.
    const QRect cell = m_grid->visualRect(m_grid->model()->index(3, ColDescricao));
    int inked = 0;
    for (int x = cell.left(); x < cell.left() + 60; ++x) {
        for (int y = cell.top(); y < cell.bottom() - 1; ++y) {
            // The stripe colour has a lightness of (248 + 218) / 2 = 233, far above 128, so only
            // dark text pixels count. The loops stay inside the cell and stop short of its bottom
            // edge to leave the grid line out.
            if (image.pixelColor(x, y).lightness() < 128)
                ++inked;
        }
    }
    QVERIFY(inked > 10);
}

void TestDBGrid::focusedGridShowsAFrame()
{
    // The current row is highlighted with or without the focus; the frame around the rows tells
    // which grid the keys go to.
    const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
    // The left, right and bottom edges of the rows' area (the current row is the first, at the top).
    auto edges = [&] {
        const QImage image = m_grid->viewport()->grab().toImage();
        const QRect area = image.rect();
        return QList<QColor> {image.pixelColor(area.left(), area.center().y()),
                              image.pixelColor(area.right(), area.center().y()),
                              image.pixelColor(area.center().x(), area.bottom())};
    };

    QVERIFY(m_edit->hasFocus());
    QCOMPARE(edges().count(highlight), 0);

    // Clicks the row that is already current, so the highlight does not move into the sampled
    // points and the colour change can come only from the frame.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(0, ColDescricao));
    QTRY_VERIFY(m_grid->hasFocus());
    QCOMPARE(edges(), QList<QColor>(3, highlight));

    QTest::keyClick(m_grid, Qt::Key_Tab);
    QTRY_VERIFY(m_edit->hasFocus());
    QCOMPARE(edges().count(highlight), 0);
}

void TestDBGrid::keyDownCanSwallowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("passedOn");

    // Each row gives the key, its modifiers, the record expected afterwards when starting from
    // record 1, and whether the window should see the key too. Only plain Delete is passed on: the
    // handler leaves it alone and the grid has no use for it.
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << false;
    QTest::newRow("Ctrl+Shift+Delete") << int(Qt::Key_Delete)
                                       << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 1 << false;
    QTest::newRow("Delete alone") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << 1 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << 2 << false;
    QTest::newRow("Ctrl+Down swallowed") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1
                                         << false;
    QTest::newRow("PgDn made End") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << ItemCount << false;
}

void TestDBGrid::keyDownCanSwallowKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, recNo);
    QFETCH(bool, passedOn);

    QList<int> seen;
    // The key arrives by reference and the grid acts on what the handler leaves in it: 0 swallows
    // the key, another code replaces it. Page Down turned into End therefore lands on record 9.
    connect(m_grid, &DBGrid::keyDown, this, [&](int& k, Qt::KeyboardModifiers shift) {
        seen << k;
        if ((k == Qt::Key_Delete || k == Qt::Key_Down) && (shift & Qt::ControlModifier))
            k = 0;
        else if (k == Qt::Key_PageDown)
            k = Qt::Key_End;
    });
    KeySpy parentSpy;
    m_window->installEventFilter(&parentSpy);

    m_grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_grid, Qt::Key(key), modifiers);

    QCOMPARE(seen.count(key), 1); // (the modifier keys come first, on their own)
    QCOMPARE(m_dataSet->recNo(), recNo);
    // Guards against Delete, with or without modifiers, removing a record through the grid.
    QCOMPARE(m_dataSet->recordCount(), ItemCount);
    QCOMPARE(parentSpy.keys.contains(key), passedOn);
}

void TestDBGrid::enterAndExitFollowTheFocus()
{
    // A click into the grid enters it first, then moves the record.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(2, ColDescricao));
    QCOMPARE(m_log, (QStringList {"enter", "scroll 3"}));

    QTest::keyClick(m_grid, Qt::Key_Tab);
    QTRY_VERIFY(m_edit->hasFocus());
    m_grid->setFocus(Qt::BacktabFocusReason);
    // Inside an active window setFocus() delivers its focus events before it returns, so the log
    // can be compared right away without waiting.
    m_edit->setFocus(Qt::OtherFocusReason);
    QCOMPARE(m_log, (QStringList {"enter", "scroll 3", "exit", "enter", "exit"}));

    // Destroyed while it has the focus: the focus moves on without reaching the half-destroyed grid.
    m_grid->setFocus(Qt::OtherFocusReason);
    delete m_grid;
    m_grid = nullptr;
    // The last entry is still "enter": destroying the focused grid reports no exit, so handlers
    // are not called for an object that is being torn down.
    QCOMPARE(m_log.last(), QStringLiteral("enter"));
}

void TestDBGrid::windowSwitchesAreNoEnterOrExit_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("another window") << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("popup") << int(Qt::PopupFocusReason);
    QTest::newRow("menu bar") << int(Qt::MenuBarFocusReason);
}

void TestDBGrid::windowSwitchesAreNoEnterOrExit()
{
    QFETCH(int, reason);

    m_grid->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_log, QStringList {"enter"});
    // Sends the focus events by hand so that each reason is tested without a real window, popup or
    // menu. The grid must judge by the reason, because the events themselves look like an ordinary
    // loss and gain of focus.
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(m_grid, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::FocusReason(reason));
    QApplication::sendEvent(m_grid, &in);
    QCOMPARE(m_log, QStringList {"enter"});

    // And for real: a modal dialog takes the focus and gives it back.
    runModal([] {});
    QTRY_VERIFY(m_grid->hasFocus());
    QCOMPARE(m_log, QStringList {"enter"});
}

void TestDBGrid::focusMovedBehindADialogCountsWhenItReturns()
{
    // The focus was given to the grid while a dialog was open: the grid is entered when the window is back.
    runModal([this] { m_grid->setFocus(Qt::OtherFocusReason); });
    QTRY_VERIFY(m_grid->hasFocus());
    QCOMPARE(m_log, QStringList {"enter"});

    // And taken from it the same way: it is left once.
    runModal([this] { m_edit->setFocus(Qt::OtherFocusReason); });
    QTRY_VERIFY(m_edit->hasFocus());
    QCOMPARE(m_log, (QStringList {"enter", "exit"}));

    // A handler gives the grid the focus as soon as a dialog returns, before the window is active again.
    QDialog dialog(m_window.get());
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    dialog.exec();
    m_grid->setFocus(Qt::OtherFocusReason);
    m_window->activateWindow();
    QTRY_VERIFY(m_grid->hasFocus());
    QCOMPARE(m_log, (QStringList {"enter", "exit", "enter"}));
}

void TestDBGrid::handlerExceptionsStopAtTheGrid()
{
    ModalResponder responder;
    // Has to be called before the action that fails: the message box is modal and holds up the key
    // press or click until someone answers it. Each call covers one box, so it is repeated for the
    // second failure.
    auto answerTheBox = [&responder] {
        responder.expect([](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); }, "QMessageBox");
    };
    connect(m_grid, &DBGrid::keyDown, this, [](int& key, Qt::KeyboardModifiers) {
        // Thrown from inside Qt's event delivery, through which exceptions must not travel. The
        // grid has to catch it and show its text in a box.
        if (key == Qt::Key_Down)
            throw DataSetError(QStringLiteral("Field 'NRO_LOTE' not found"));
    });
    connect(m_dataSet.get(), &ClientDataSet::afterScroll, this, [this] {
        // Throws on record 3 only, so the test can choose the failing move by clicking row 2.
        if (m_dataSet->recNo() == 3)
            throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    });
    m_grid->setFocus(Qt::TabFocusReason);

    // A key whose handler failed is not acted on.
    answerTheBox();
    QTest::keyClick(m_grid, Qt::Key_Down);
    QVERIFY(!responder.pending());
    // The box shows the exception's text with a full stop added. The list grows with each box,
    // hence one text here and two after the click.
    QCOMPARE(responder.texts(), QStringList {"Field 'NRO_LOTE' not found."});
    QCOMPARE(m_dataSet->recNo(), 1);

    // A failing scroll handler: the record has moved and the grid is on it.
    answerTheBox();
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(2, ColLote));
    QVERIFY(!responder.pending());
    QCOMPARE(responder.texts().size(), 2);
    QCOMPARE(responder.texts().last(), QStringLiteral("Dataset not in edit or insert mode."));
    QCOMPARE(m_dataSet->recNo(), 3);
    QCOMPARE(m_grid->currentIndex().row(), 2);
}

VELQ_WIDGET_TEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
